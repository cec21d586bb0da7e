// The console API and the BSS catalog API: service brokers (in both
// dialects, over one shared list), public offerings and the template
// registry.

#include "answers.h"
#include "platform.h"
#include "sdk/common/strings/strings.h"

#include <algorithm>

namespace sandbox {

namespace rest = sdk::common::rest;
using nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// A missing name, a name that is not a string and an empty name all come back as an empty string,
// so callers need a single test to refuse a broker without a usable name.
std::string BrokerName(const ojson& params) {
  auto it = params.find("name");
  return it != params.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The request body as a JSON object, or none.
std::optional<ojson> BodyObject(const Request& request) {
  // With exceptions turned off, unparsable text becomes a discarded value, which is not an object.
  // Malformed text, an empty body and valid JSON such as [1] therefore all end as nullopt, and
  // each caller turns that into its own 400. ordered_json keeps the fields in the order the client
  // sent them.
  ojson body = ojson::parse(request.Body, nullptr, false);
  if (!body.is_object()) return std::nullopt;
  return body;
}

// 32-bit FNV-1a: each byte is xored in before the multiplication, and the unsigned wrap-around is
// part of the algorithm. The same text gives the same eight digits in every run, so an
// organization keeps its id. Empty text would hash to 811c9dc5, so callers test for an empty
// organization themselves.
std::string ShortHash(const std::string& text) {
  unsigned h = 2166136261u;
  for (unsigned char c : sdk::common::strings::Bytes(text)) h = (h ^ c) * 16777619u;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", h);
  return buf;
}

}  // namespace

// Matches the exact name held in Params and returns the first hit. The pointer refers to the
// element inside brokers_, so callers must hold mu_ and stop using it once a broker is added or
// removed.
Platform::Broker* Platform::FindBroker(const std::string& name) {
  auto it = std::find_if(brokers_.begin(), brokers_.end(),
                         [&](const Broker& b) { return BrokerName(b.Params) == name; });
  return it == brokers_.end() ? nullptr : &*it;
}

// Shared by the POST operations of Console and BSS, which hold mu_ during the call. All checks
// come before the first change, so a refused request leaves brokers_ as it was.
Response Platform::CreateBroker(const Request& request, const ojson& params) {
  const std::string name = BrokerName(params);
  auto url = params.find("broker_url");
  if (name.empty()) return CatalogError(400, "The broker parameters have no 'name'");
  if (url == params.end() || !url->is_string() || url->get<std::string>().empty()) {
    return CatalogError(400, "The broker parameters have no 'broker_url'");
  }
  // Names act as the key of the list. A second broker of the same name could not be reached, since
  // every lookup stops at the first match.
  if (FindBroker(name)) return CatalogError(409, "A service broker named '" + name + "' already exists");
  Broker broker;
  // The whole body is kept, including fields that are not interpreted here; broker_url is read
  // back from Params whenever a broker is shown.
  broker.Params = params;
  broker.CreatorName = tokens_.user().Name;
  broker.CreatorID = tokens_.user().UserID;
  broker.Org = params.value("owningOrganization", "");
  // Without an organization the id stays empty too, instead of becoming the hash of an empty text.
  broker.OrgID = broker.Org.empty() ? "" : "org-" + ShortHash(broker.Org);
  brokers_.push_back(std::move(broker));
  json warnings = json::array();
  // The parameter only adds a warning to the answer; the broker has been stored either way.
  if (request.Param("noBSSProxy") == "true") {
    warnings.push_back("Billing is off for service broker '" + name + "': its plans are not metered.");
  }
  return JSONAnswer(201, json{{"warnings", warnings}});
}

// Serves both dialects: `present` is the current name, taken from originalName in the console body
// or from the BSS path, while the name in params is the wanted one. params is taken by value
// because it is edited before it is stored. Callers hold mu_.
Response Platform::UpdateBroker(const Request& request, const std::string& present, ojson params) {
  Broker* broker = FindBroker(present);
  if (!broker) return CatalogError(404, "Service broker '" + present + "' does not exist");
  std::string name = BrokerName(params);
  // A body without a name means no rename. The name is written back into params, because params
  // replaces the stored fields and the broker would otherwise lose the key it is found by.
  if (name.empty()) name = present;
  params["name"] = name;
  if (name != present) {
    // With present "a" and a body name "b", the call ends here in a 400 unless allowRename=true. A
    // new name must also be free, which is checked next; an unchanged name skips both tests, or
    // the broker would collide with itself.
    if (request.Param("allowRename") != "true") {
      return CatalogError(400, "Renaming service broker '" + present + "' needs allowRename=true");
    }
    if (FindBroker(name)) return CatalogError(409, "A service broker named '" + name + "' already exists");
  }
  // originalName only addresses the broker in the console dialect, so it is not kept as a broker
  // field.
  params.erase("originalName");
  // This replaces the parameters rather than merging them: a field missing from the body is gone
  // afterwards. Only the name, filled in above, and the organization, which falls back to the
  // previous Org below, survive being left out.
  broker->Params = std::move(params);
  broker->Org = broker->Params.value("owningOrganization", broker->Org);
  broker->OrgID = broker->Org.empty() ? "" : "org-" + ShortHash(broker->Org);
  json warnings = json::array();
  if (request.Param("syndication") == "false") {
    warnings.push_back("Service broker '" + name + "' was not syndicated to the other regions.");
  }
  return JSONAnswer(200, json{{"warnings", warnings}});
}

Response Platform::DeleteBroker(const std::string& name) {
  // Searches by iterator instead of calling FindBroker, because erase needs the position in the
  // list.
  auto it = std::find_if(brokers_.begin(), brokers_.end(),
                         [&](const Broker& b) { return BrokerName(b.Params) == name; });
  if (it == brokers_.end()) return CatalogError(404, "Service broker '" + name + "' does not exist");
  brokers_.erase(it);
  return JSONAnswer(200, json::object());
}

// `rest` holds the path segments after console/rest, and Route has already checked the UAA token.
// The lock covers the whole call, so the broker helpers and Offerings rely on it and take none
// themselves. A path or method that fits no branch falls through to the 404 at the end.
Response Platform::Console(const Request& request, const std::vector<std::string>& rest) {
  const std::string& m = request.Method;
  std::lock_guard lock(mu_);
  if (rest.size() == 2 && rest[0] == "v2" && rest[1] == "services" && m == "GET") return Offerings(request);
  if (rest.size() >= 2 && rest[0] == "services") {
    const std::string& op = rest[1];
    if (op == "getServiceBrokerInfo" && rest.size() == 3 && m == "GET") {
      Broker* b = FindBroker(rest[2]);
      // An unknown broker is a normal answer with status 200 here, told apart by broker_exists,
      // whereas the BSS lookup of the same name answers 404.
      if (!b) return JSONAnswer(200, json{{"name", rest[2]}, {"broker_exists", false}});
      // A broker without a creator name reports its client id as the creator.
      return JSONAnswer(200, json{{"name", BrokerName(b->Params)},
                                  {"creatorId", b->CreatorName.empty() ? b->ClientID : b->CreatorID},
                                  {"owningOrg", b->Org},
                                  {"broker_url", b->Params.value("broker_url", "")},
                                  {"broker_exists", true}});
    }
    // Parsed once for the operations below, even those that take no body; a missing body is an
    // error only where an operation tests for it.
    std::optional<ojson> body = BodyObject(request);
    if (rest.size() == 2 && op == "newServiceBroker" && m == "POST") {
      return body ? CreateBroker(request, *body) : CatalogError(400, "The body must be a JSON object");
    }
    // The body carries two names: originalName "a" with name "b" asks for a rename from a to b,
    // which UpdateBroker allows or refuses.
    if (rest.size() == 2 && op == "updateServiceBroker" && m == "PUT") {
      if (!body) return CatalogError(400, "The body must be a JSON object");
      const std::string original = body->value("originalName", "");
      if (original.empty()) return CatalogError(400, "The body has no 'originalName'");
      return UpdateBroker(request, original, *body);
    }
    if (rest.size() == 2 && op == "deleteServiceBroker" && m == "PUT") {
      if (!body || BrokerName(*body).empty()) return CatalogError(400, "The body has no 'name'");
      return DeleteBroker(BrokerName(*body));
    }
    if (rest.size() == 3 && op == "deleteServiceOffering" && m == "DELETE") {
      // Removes the first offering whose label equals the path segment; labels are compared
      // exactly.
      auto it = std::find_if(offerings_.begin(), offerings_.end(),
                             [&](const json& o) { return o["entity"].value("label", "") == rest[2]; });
      if (it == offerings_.end())
        return CatalogError(404, "Service offering '" + rest[2] + "' does not exist");
      offerings_.erase(it);
      return JSONAnswer(200, json::object());
    }
  }
  if (rest.size() == 2 && rest[0] == "templates") {
    const std::string& id = rest[1];
    if (id == "registry" && m == "GET") return JSONAnswer(200, json(templates_));
    if (m == "PUT") {
      std::optional<ojson> body = BodyObject(request);
      auto url = body ? body->find("templateMetadataUrl") : ojson::iterator();
      // The test of body comes first, so the default-made iterator is never compared or read when
      // there is no body.
      if (!body || url == body->end() || !url->is_string() || url->get<std::string>().empty()) {
        return CatalogError(400, "The body needs a 'templateMetadataUrl'");
      }
      // Registering an id again replaces its URL, so a repeated PUT succeeds.
      templates_[id] = url->get<std::string>();
      return JSONAnswer(200, json::object());
    }
    if (m == "DELETE") {
      if (templates_.erase(id) == 0) return CatalogError(404, "Template '" + id + "' is not registered");
      return JSONAnswer(200, json::object());
    }
  }
  return CatalogError(404, "No console operation " + m + " " + request.Path + "");
}

// Filters first and pages afterwards, so the totals count the matches and not the whole list.
// Console holds mu_ during the call, which keeps the pointers in `selected` valid.
Response Platform::Offerings(const Request& request) {
  std::vector<const json*> selected;
  const std::string q = request.Param("q");
  if (!q.empty() && !q.starts_with("label:")) return CatalogError(400, "Unsupported filter '" + q + "'");
  for (const json& o : offerings_) {
    // substr(6) drops the "label:" prefix, and the remainder must equal the label in full:
    // "label:db" does not select "db2".
    if (q.empty() || o["entity"].value("label", "") == q.substr(6)) selected.push_back(&o);
  }
  int per_page = 5, page = 1;
  // stoi throws both for text that is not a number and for a number too large for int; either way
  // the client gets a 400.
  try {
    if (!request.Param("results-per-page").empty()) per_page = std::stoi(request.Param("results-per-page"));
    if (!request.Param("page").empty()) page = std::stoi(request.Param("page"));
  } catch (const std::exception&) {
    return CatalogError(400, "page and results-per-page must be numbers");
  }
  if (per_page < 1 || per_page > 100 || page < 1) return CatalogError(400, "Invalid page size or number");
  const int total = static_cast<int>(selected.size());
  // Rounds up: 12 matches at 5 per page give (12 + 4) / 5 = 3 pages. No match still counts as one
  // page, so page 1 exists.
  const int pages = std::max(1, (total + per_page - 1) / per_page);
  // Links of the next page follow the request's own parameters; env_id is
  // left out since the client adds it to every request.
  auto link = [&](int n) -> json {
    // Pages outside 1 to `pages` have a null link, so prev_url is null on the first page and
    // next_url on the last, which ends a client's walk.
    if (n < 1 || n > pages) return nullptr;
    rest::Values values = request.Query;
    values.erase("env_id");
    values["page"] = {std::to_string(n)};
    values["results-per-page"] = {std::to_string(per_page)};
    return "/v2/services?" + EncodeQuery(values);
  };
  json resources = json::array();
  // With 12 matches and 5 per page, page 3 runs from index 10 to min(12, 15) = 12 and returns two
  // entries. A page past the end returns an empty list, not an error.
  for (int i = (page - 1) * per_page; i < std::min(total, page * per_page); ++i)
    resources.push_back(*selected[static_cast<size_t>(i)]);
  return JSONAnswer(200, json{{"total_results", total},
                              {"total_pages", pages},
                              {"prev_url", link(page - 1)},
                              {"next_url", link(page + 1)},
                              {"resources", resources}});
}

// The second dialect over the same brokers_ list. `rest` is the path after bss, and the token has
// been checked by Route. A broker created through either dialect is visible in the other at once.
Response Platform::BSS(const Request& request, const std::vector<std::string>& rest) {
  const std::string& m = request.Method;
  // Answered before the lock is taken, since it reads no shared state.
  if (rest == std::vector<std::string>{"info"} && m == "GET") {
    return JSONAnswer(200, json{{"supports", {{"service_broker_cli", true}}}});
  }
  static const std::vector<std::string> collection = {"slf", "provisioning", "catalog", "v2",
                                                      "serviceBrokers"};
  // The size test must come first: std::equal reads as many elements of `rest` as `collection`
  // has.
  if (rest.size() < collection.size() || !std::equal(collection.begin(), collection.end(), rest.begin())) {
    return CatalogError(404, "No BSS operation " + m + " " + request.Path + "");
  }
  std::lock_guard lock(mu_);
  // One shape for both the list and the single broker. Unlike the console answer, it gives the
  // creator's user and client ids as separate fields.
  auto view = [](const Broker& b) {
    return json{
        {"name", BrokerName(b.Params)},
        {"broker_url", b.Params.value("broker_url", "")},
        {"created_by", {{"user_name", b.CreatorName}, {"user_id", b.CreatorID}, {"client_id", b.ClientID}}},
        {"owningOrganization", b.Org},
        {"owningOrgId", b.OrgID}};
  };
  if (rest.size() == collection.size()) {
    if (m == "GET") {
      json all = json::array();
      for (const Broker& b : brokers_) all.push_back(view(b));
      return JSONAnswer(200, json{{"resources", all}});
    }
    if (m == "POST") {
      std::optional<ojson> body = BodyObject(request);
      return body ? CreateBroker(request, *body) : CatalogError(400, "The body must be a JSON object");
    }
  } else if (rest.size() == collection.size() + 1) {
    // The segment after the collection, already unescaped by SplitPath, is the broker's current
    // name. On PUT it takes the role that originalName has in the console dialect.
    const std::string& name = rest.back();
    if (m == "GET") {
      Broker* b = FindBroker(name);
      return b ? JSONAnswer(200, view(*b))
               : CatalogError(404, "Service broker '" + name + "' does not exist");
    }
    if (m == "PUT") {
      std::optional<ojson> body = BodyObject(request);
      return body ? UpdateBroker(request, name, *body) : CatalogError(400, "The body must be a JSON object");
    }
    if (m == "DELETE") return DeleteBroker(name);
  }
  // Reached when the path lies inside the collection but no branch took it: another method, or
  // extra segments after the broker name.
  return CatalogError(405, "Method " + m + " is not allowed on " + request.Path + "");
}

}  // namespace sandbox
