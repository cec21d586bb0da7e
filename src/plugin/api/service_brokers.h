#pragma once

#include "plugin/api/client/client.h"
#include "plugin/api/service_clients.h"
#include "plugin/models/service_broker.h"
#include "sdk/common/error.h"
#include "sdk/common/json/raw_object.h"
#include "sdk/plugin/plugin_context.h"

#include <memory>
#include <string>
#include <vector>

namespace plugin::api {

// Service brokers through one of the two back ends. Names go into paths
// escaped and into bodies and messages as given. Errors: the client's
// (ServerError from the service's error body, transport errors, the
// login-expired error), and ModelNotFoundError "Service broker '<name>' was
// not found." where a call says so.
class ServiceBrokers {
 public:
  virtual ~ServiceBrokers() = default;

  // Registers a broker from the user's object, sent as written; with
  // `noBilling` the query carries noBSSProxy=true. Gives the service's
  // warnings in order; a success answer without a body has none.
  virtual sdk::common::Result<std::vector<std::string>> Create(const sdk::common::json::RawObject& params,
                                                               bool noBilling) = 0;
  // Removes the broker; a 404 answer is the not-found error whatever its body.
  virtual sdk::common::Error DeleteByName(const std::string& name) = 0;
  // The broker with this name. Not found: a 404 answer, or (console) a
  // success answer whose broker_exists is not true; any other failure is
  // the call's own error.
  virtual sdk::common::Result<models::ServiceBroker> FindByName(const std::string& name) = 0;
  // Changes the broker now called `name` to the user's object; the query
  // carries syndication=false with `noSyndication` and allowRename=true with
  // `allowRename`. Warnings and errors as for Create.
  virtual sdk::common::Result<std::vector<std::string>> Update(const std::string& name,
                                                               const sdk::common::json::RawObject& params,
                                                               bool noSyndication, bool allowRename) = 0;
};

// The BSS catalog API's brokers when isBSSEnabled says so, else the
// console's; decided once, at the first call of an operation (a command
// that ends before its first request asks nothing). The client that asks
// and the client of the brokers share what they derive from the context.
std::unique_ptr<ServiceBrokers> NewServiceBrokers(sdk::plugin::PluginContext& context);
// The choice of NewServiceBrokers through the given clients.
std::unique_ptr<ServiceBrokers> chooseServiceBrokers(ServiceClients& clients);

// The two back ends over a given client (ServiceClients::BSSCatalog,
// ServiceClients::Console).
std::unique_ptr<ServiceBrokers> newBSSServiceBrokers(client::Client client);
std::unique_ptr<ServiceBrokers> newConsoleServiceBrokers(client::Client client);

}  // namespace plugin::api
