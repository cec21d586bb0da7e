#pragma once

// The sandbox platform: every remote service the plug-in talks to, behind
// one dispatch function that knows nothing of sockets. The server loop
// (server.cpp) turns HTTP exchanges into Request and Response values.

#include "tokens.h"

#include "sdk/common/rest/url.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sandbox {

struct Request {
  std::string Method;
  // The path as sent (still escaped), without the query.
  std::string Path;
  // The query, unescaped.
  sdk::common::rest::Values Query;
  // Header names in lower case.
  std::map<std::string, std::string> Headers;
  std::string Body;

  std::string Header(const std::string& lower_name) const;
  // The first value of a query parameter, or "".
  std::string Param(const std::string& name) const;
};

struct Response {
  int Status = 200;
  std::string Body;
  std::string ContentType = "application/json";
};

// A scripted misbehaviour for the next Count requests whose path (without
// query) equals Path, or starts with it when Path ends in '*', and whose
// method equals Method when that is set.
struct Fault {
  std::string Method;
  std::string Path;
  int Count = 1;
  // Answer with this status and body instead of the service (0: the service answers).
  int Status = 0;
  std::string Body;
  // Wait this long before answering.
  int DelayMs = 0;
  // Announce a body and close the connection halfway through it.
  bool Close = false;
  // Extra answer headers (a Location for a redirect, a Content-Type).
  std::vector<std::pair<std::string, std::string>> Headers;
};

struct Options {
  // The address the sandbox is reached at, such as https://127.0.0.1:8443.
  std::string Base;
  std::string User = "admin";
  std::string Password = "sandbox";
  std::string APIKey;
  // Guards the control path; sent in the X-Sandbox-Control header.
  std::string ControlToken;
  std::chrono::milliseconds TokenLifetime{3600 * 1000};
  int LatencyMs = 0;
};

class Platform {
 public:
  // Seeds the state from a data document (see data/platform.json).
  Platform(Options options, const nlohmann::json& data);

  // The address links point at; set before serving.
  void SetBase(std::string base) { options_.Base = std::move(base); }

  // Answers one request. Thread-safe.
  Response Handle(const Request& request);

  // The fault that applies to a request, counted as used; none when no
  // fault matches.
  std::optional<Fault> TakeFault(const std::string& method, const std::string& path);
  int LatencyMs() const { return latency_ms_; }
  void CountConnection() { ++connections_; }

 private:
  Response Route(const Request& request, const std::vector<std::string>& segments);
  Response Control(const Request& request, const std::vector<std::string>& segments);
  Response Info() const;
  Response UAAToken(const Request& request);
  Response IAMToken(const Request& request);
  Response Console(const Request& request, const std::vector<std::string>& rest);
  Response BSS(const Request& request, const std::vector<std::string>& rest);
  Response ResourceCatalog(const Request& request, const std::vector<std::string>& rest);

  // Brokers, shared by the console and the BSS dialects.
  struct Broker {
    nlohmann::ordered_json Params;
    std::string CreatorName, CreatorID, ClientID;
    std::string Org, OrgID;
  };
  Broker* FindBroker(const std::string& name);
  Response CreateBroker(const Request& request, const nlohmann::ordered_json& params);
  Response UpdateBroker(const Request& request, const std::string& present, nlohmann::ordered_json params);
  Response DeleteBroker(const std::string& name);
  Response Offerings(const Request& request);
  Response SearchEntries(const Request& request);
  Response EntryChildren(const Request& request, const std::string& id, const std::string& kind);
  Response DrillDown(const Request& request, const std::string& id);
  Response Reload(const Request& request);
  nlohmann::json EntryWithChildren(const std::string& id, int depth) const;
  // One page of entries in the resource catalog's paged form.
  Response EntryPage(const Request& request, const std::vector<const nlohmann::json*>& entries);
  // The indexes of the entries that a search query finds, in the order asked.
  std::vector<size_t> FindEntries(const std::string& q, const std::string& sort_by, bool descending) const;

  void SeedCatalog(const nlohmann::json& catalog);
  void AddEntry(nlohmann::json entry, const std::string& parent);

  Options options_;
  TokenService tokens_;
  nlohmann::json regions_;
  nlohmann::json account_;

  std::mutex mu_;
  std::vector<Broker> brokers_;
  std::vector<nlohmann::json> offerings_;  // {metadata, entity}
  std::map<std::string, std::string> templates_;
  std::vector<nlohmann::json> entries_;  // in catalog order, without children
  std::map<std::string, size_t> entry_index_;
  std::map<std::string, std::vector<std::string>> children_;
  // Search results (indexes into entries_) by query, sort field and
  // direction, so that each page of a search does not scan the whole catalog
  // again; AddEntry forgets them (nothing else changes an entry's name,
  // kind, tags or sort fields).
  std::map<std::tuple<std::string, std::string, bool>, std::vector<size_t>> searches_;
  std::vector<Fault> faults_;

  std::atomic<int> latency_ms_{0};
  std::atomic<std::int64_t> connections_{0};
  std::atomic<std::int64_t> requests_{0};
};

// A catalog of n generated services, each with three plans of two
// deployments, in the seed data's form.
nlohmann::json SyntheticCatalog(int n);

}  // namespace sandbox
