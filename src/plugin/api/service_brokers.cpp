#include "plugin/api/service_brokers.h"

#include "plugin/api/bss_info.h"
#include "plugin/api/escape.h"
#include "plugin/api/service_clients.h"
#include "plugin/errors/model_not_found_error.h"
#include "plugin/i18n/t.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/request.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace plugin::api {
namespace {

using client::AnswerStatus;
using client::Client;
using client::ClientResult;
using models::ServiceBroker;
using sdk::common::Error;
using sdk::common::Fail;
using sdk::common::Result;
using sdk::common::json::RawObject;
namespace rest = sdk::common::rest;

const std::string kBSSPath = "/slf/provisioning/catalog/v2/serviceBrokers";

Error brokerNotFound(const std::string& name) {
  return errors::NewModelNotFoundError(
      i18n::T("Service broker '{{.Name}}' was not found.", {{"Name", name}}));
}

// AnswerStatus gives 0 when no answer was received, so a transport failure is not taken for a
// missing broker.
bool isNotFound(const ClientResult& result) { return AnswerStatus(result) == 404; }

// One call with a JSON body given as text and optional query parameters.
ClientResult send(Client& client, const char* method, const std::string& path, std::string body,
                  const std::vector<std::pair<std::string, std::string>>& query,
                  rest::BodyTarget result = {}) {
  rest::Request request(method, client.URL(path));
  for (const auto& [name, value] : query) request.Query(name, value);
  request.Body(std::move(body));
  return client.Send(std::move(request), std::move(result));
}

// Create and update: the warnings of the answer, or the call's error.
Result<std::vector<std::string>> sendForWarnings(
    Client& client, const char* method, const std::string& path, const RawObject& params,
    const std::vector<std::pair<std::string, std::string>>& query) {
  models::WarningResponse answer;
  ClientResult res = send(client, method, path, params.Compact(), query, [&answer](const nlohmann::json& v) {
    return models::DecodeWarningResponse(v, answer);
  });
  // The change was made; an answer without a body just has no warnings
  // (Do gives ErrEmptyResponseBody for success answers only).
  if (!res && res.error() == rest::ErrEmptyResponseBody) return std::vector<std::string>{};
  // Has to follow the empty-body test: the other way round, a change that was made but answered
  // without a body would be reported as a failure.
  if (!res) return Fail(res.error());
  return std::move(answer.Warnings);
}

// Without noBilling the list is empty, so the parameter is left out rather than sent as false.
std::vector<std::pair<std::string, std::string>> createQuery(bool noBilling) {
  if (noBilling) return {{"noBSSProxy", "true"}};
  return {};
}

// The two flags have opposite senses: noSyndication sends a false, allowRename a true. Each is
// added only when set, so both together give syndication=false and allowRename=true, and neither
// gives no query.
std::vector<std::pair<std::string, std::string>> updateQuery(bool noSyndication, bool allowRename) {
  std::vector<std::pair<std::string, std::string>> query;
  if (noSyndication) query.emplace_back("syndication", "false");
  if (allowRename) query.emplace_back("allowRename", "true");
  return query;
}

// The object with the single member "name", written as the broker
// parameters are.
std::string nameBody(const std::string& name) {
  RawObject body;
  body.SetString("name", name);
  return body.Compact();
}

// Addresses a single broker by its escaped name as the last part of the path below kBSSPath, so
// the verb alone tells lookup, update and deletion apart.
class bssServiceBrokers : public ServiceBrokers {
 public:
  explicit bssServiceBrokers(Client client) : client_(std::move(client)) {}

  Result<std::vector<std::string>> Create(const RawObject& params, bool noBilling) override {
    return sendForWarnings(client_, "POST", kBSSPath, params, createQuery(noBilling));
  }

  Error DeleteByName(const std::string& name) override {
    // The name travels twice, escaped in the path and as given in the JSON body.
    ClientResult res = send(client_, "DELETE", kBSSPath + "/" + escape(name), nameBody(name), {});
    if (isNotFound(res)) return brokerNotFound(name);
    return sdk::common::ErrorOf(res);
  }

  Result<ServiceBroker> FindByName(const std::string& name) override {
    models::BSSServiceBroker broker;
    ClientResult res = client_.Get(kBSSPath + "/" + escape(name), [&broker](const nlohmann::json& v) {
      return models::DecodeBSSServiceBroker(v, broker);
    });
    // The 404 is singled out before the general error test, which would otherwise return the
    // client's error instead of the one naming the broker. The broker is converted only after both
    // tests, when decoding has succeeded.
    if (isNotFound(res)) return Fail(brokerNotFound(name));
    if (!res) return Fail(res.error());
    return broker.ToServiceBroker();
  }

  Result<std::vector<std::string>> Update(const std::string& name, const RawObject& params,
                                          bool noSyndication, bool allowRename) override {
    // The path selects the broker by its present name and params is sent without additions. A 404
    // gets no special treatment here: it comes back as the call's own error.
    return sendForWarnings(client_, "PUT", kBSSPath + "/" + escape(name), params,
                           updateQuery(noSyndication, allowRename));
  }

 private:
  Client client_;
};

// Uses a fixed path for each kind of change, so the body has to say which broker is meant; only
// the lookup puts the name in the path.
class consoleServiceBrokers : public ServiceBrokers {
 public:
  explicit consoleServiceBrokers(Client client) : client_(std::move(client)) {}

  Result<std::vector<std::string>> Create(const RawObject& params, bool noBilling) override {
    return sendForWarnings(client_, "POST", "/services/newServiceBroker", params, createQuery(noBilling));
  }

  Error DeleteByName(const std::string& name) override {
    // Deletion is a PUT on this back end, and nameBody is the only part of the request that
    // identifies the broker.
    ClientResult res = send(client_, "PUT", "/services/deleteServiceBroker", nameBody(name), {});
    if (isNotFound(res)) return brokerNotFound(name);
    return sdk::common::ErrorOf(res);
  }

  Result<ServiceBroker> FindByName(const std::string& name) override {
    models::ConsoleServiceBroker broker;
    ClientResult res = client_.Get(
        "/services/getServiceBrokerInfo/" + escape(name),
        [&broker](const nlohmann::json& v) { return models::DecodeConsoleServiceBroker(v, broker); });
    // Only the console's own answers say "not found": a 404, or a success
    // with broker_exists false. Any other failure (a server error, an
    // expired login) is shown as it is, not as a missing broker.
    if (isNotFound(res)) return Fail(brokerNotFound(name));
    if (!res) return Fail(res.error());
    // Exists may be read only after the error test, since a failed call leaves it without an
    // answer behind it.
    if (!broker.Exists) return Fail(brokerNotFound(name));
    return broker.ToServiceBroker();
  }

  Result<std::vector<std::string>> Update(const std::string& name, const RawObject& params,
                                          bool noSyndication, bool allowRename) override {
    // The caller's object is const, so the extra member is added to a copy.
    RawObject body = params;
    // With no name in the path, this member tells the console which broker to change: for a broker
    // now called "a" the body gains "originalName":"a" beside the user's own members.
    body.SetString("originalName", name);
    return sendForWarnings(client_, "PUT", "/services/updateServiceBroker", body,
                           updateQuery(noSyndication, allowRename));
  }

 private:
  Client client_;
};

// The back end chosen at the first call, so that a command that stops
// before its first request (a refused argument, a question it cannot ask,
// no login) sends nothing, not even the question of which back end to use.
class chosenAtFirstCall : public ServiceBrokers {
 public:
  explicit chosenAtFirstCall(sdk::plugin::PluginContext& context) : clients_(context) {}

  Result<std::vector<std::string>> Create(const RawObject& params, bool noBilling) override {
    return chosen().Create(params, noBilling);
  }
  Error DeleteByName(const std::string& name) override { return chosen().DeleteByName(name); }
  Result<ServiceBroker> FindByName(const std::string& name) override { return chosen().FindByName(name); }
  Result<std::vector<std::string>> Update(const std::string& name, const RawObject& params, bool noSyndication,
                                          bool allowRename) override {
    return chosen().Update(name, params, noSyndication, allowRename);
  }

 private:
  ServiceBrokers& chosen() {
    if (!chosen_) chosen_ = chooseServiceBrokers(clients_);
    return *chosen_;
  }

  ServiceClients clients_;
  std::unique_ptr<ServiceBrokers> chosen_;
};

}  // namespace

std::unique_ptr<ServiceBrokers> NewServiceBrokers(sdk::plugin::PluginContext& context) {
  return std::make_unique<chosenAtFirstCall>(context);
}

std::unique_ptr<ServiceBrokers> chooseServiceBrokers(ServiceClients& clients) {
  if (isBSSEnabled(clients)) return newBSSServiceBrokers(clients.BSSCatalog());
  return newConsoleServiceBrokers(clients.Console());
}

std::unique_ptr<ServiceBrokers> newBSSServiceBrokers(Client client) {
  return std::make_unique<bssServiceBrokers>(std::move(client));
}

std::unique_ptr<ServiceBrokers> newConsoleServiceBrokers(Client client) {
  return std::make_unique<consoleServiceBrokers>(std::move(client));
}

}  // namespace plugin::api
