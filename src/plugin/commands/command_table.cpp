/*
 * Builds the catalog's command objects, each with its default constructor, and gives the caller
 * sole ownership of them. Nothing is kept between calls, so a second call yields separate objects.
 * The objects are not set up here: Setup still has to be called on one before its Run.
 */
#include "plugin/commands/command_table.h"

#include "plugin/commands/console_api.h"
#include "plugin/commands/reload_cf_service.h"
#include "plugin/commands/service_broker.h"
#include "plugin/commands/service_broker_create.h"
#include "plugin/commands/service_broker_delete.h"
#include "plugin/commands/service_broker_update.h"
#include "plugin/commands/service_metadata_verify.h"
#include "plugin/commands/service_offering.h"
#include "plugin/commands/service_offering_delete.h"
#include "plugin/commands/service_offerings.h"
#include "plugin/commands/template_deregister.h"
#include "plugin/commands/template_register.h"
#include "plugin/commands/template_registry.h"

namespace plugin::commands {

std::vector<std::unique_ptr<command::Command>> NewCommands() {
  std::vector<std::unique_ptr<command::Command>> cmds;
  // Equals the number of push_backs below, so the vector does not reallocate while it is filled.
  // It sets no limit: a command added without raising it is still stored.
  cmds.reserve(13);
  cmds.push_back(std::make_unique<ConsoleAPI>());
  cmds.push_back(std::make_unique<TemplateRegistry>());
  cmds.push_back(std::make_unique<TemplateRegister>());
  cmds.push_back(std::make_unique<TemplateDeregister>());
  cmds.push_back(std::make_unique<ServiceBroker>());
  cmds.push_back(std::make_unique<ServiceBrokerCreate>());
  cmds.push_back(std::make_unique<ServiceBrokerUpdate>());
  cmds.push_back(std::make_unique<ServiceBrokerDelete>());
  cmds.push_back(std::make_unique<ServiceOfferings>());
  cmds.push_back(std::make_unique<ServiceOffering>());
  cmds.push_back(std::make_unique<ServiceOfferingDelete>());
  cmds.push_back(std::make_unique<ServiceMetadataVerify>());
  cmds.push_back(std::make_unique<ReloadCFService>());
  return cmds;
}

}  // namespace plugin::commands
