#pragma once

#include "plugin/commands/not_available.h"

namespace plugin::commands {

class ServiceBrokerDelete : public NotAvailableCommand {
 public:
  command::CommandMetadata GetMetadata() override;
};

}  // namespace plugin::commands
