#include "plugin/api/resource_catalog_repository.h"

#include "plugin/api/client/resource_catalog_client.h"
#include "plugin/api/endpoints.h"
#include "plugin/api/escape.h"
#include "sdk/common/rest/request.h"
#include "sdk/common/rest/url.h"

#include <nlohmann/json.hpp>

namespace plugin::api {
namespace {

using client::Client;
using client::ClientResult;
using models::Entry;
using sdk::common::Error;
using sdk::common::Fail;
using sdk::common::NewError;
using sdk::common::Result;
namespace rest = sdk::common::rest;

const std::string kAPIPath = std::string("/api/") + apiVersion;

// The path of one entry. The ID is one path segment whatever it holds, so
// "../x" cannot climb out, "x?account=global" cannot add a query and
// "a/../b" cannot name another entry.
std::string entryPath(const std::string& id) { return kAPIPath + "/" + escape(id); }

// The paging of Search and GetChildren: every entry of every page, in order.
ClientResult getAllEntries(Client& client, rest::URL url, std::vector<Entry>& out) {
  return client.GetPaginated<Entry>(std::move(url), models::DecodeEntry, [&out](Entry&& e) {
    out.push_back(std::move(e));
    return true;
  });
}

class resourceCatalogRepository : public ResourceCatalogRepository {
 public:
  resourceCatalogRepository(Client client, sdk::plugin::PluginContext& context)
      : client_(std::move(client)), context_(context) {}

  Result<Entry> DrillDown(const std::string& id, int depth, bool global) override {
    rest::Request request("GET", client_.URL(entryPath(id)));
    request.Query("include", "*").Query("depth", depth < 0 ? "*" : std::to_string(depth));
    if (global) request.Query("account", "global");
    Entry entry;
    ClientResult res = client_.Send(std::move(request), [&entry](const nlohmann::json& body) {
      return models::DecodeEntry(body, entry);
    });
    if (!res) return Fail(res.error());
    return entry;
  }

  // Depth 0 is sent as such, not left out, and include=* still applies.
  Result<Entry> Get(const std::string& id, bool global) override { return DrillDown(id, 0, global); }

  Result<std::vector<Entry>> GetChildren(const std::string& id, const std::string& kind) override {
    Result<rest::URL> u = rest::ParseURL(client_.URL(entryPath(id) + "/" + kind));
    if (!u) return Fail(NewError("Error parsing URL: " + u.error()->Error()));
    rest::Values query = rest::ParseQuery(u->RawQuery);
    query["include"] = {"*"};
    u->RawQuery = rest::EncodeValues(query);

    std::vector<Entry> children;
    if (Error err = sdk::common::ErrorOf(getAllEntries(client_, std::move(*u), children))) return Fail(err);
    return children;
  }

  Error ReloadFromCF(const models::ServiceIdentification& body, bool global) override {
    Result<rest::URL> u = rest::ParseURL("/reload");
    if (!u) return NewError("Error parsing URL: " + u.error()->Error());
    if (global) u->RawQuery = rest::EncodeValues({{"account", {"global"}}});
    return sdk::common::ErrorOf(client_.Post(u->String(), body.ToJSON()));
  }

  Result<std::vector<Entry>> Search(const std::optional<SearchOption>& option, bool global,
                                    bool raw) override {
    std::vector<Entry> entries;
    if (Error err = searchPages(option, global, [&entries](Entry&& e) {
          entries.push_back(std::move(e));
          return true;
        })) {
      return Fail(err);
    }
    // Raw results keep their trees. Flattened, an entry with two childless children counts as two
    // results and does not appear itself, so the number of entries can differ between the two
    // forms.
    if (raw) return entries;
    return flattenSearchResult(std::move(entries));
  }

  Error SearchEach(const std::optional<SearchOption>& option, bool global,
                   const EntryCallback& callback) override {
    // The false of a caller who wants to stop travels from forEachLeaf to the page walk, so no
    // further page is fetched. Stopping this way is not an error. If a later page fails, leaves of
    // earlier pages have already been handed out.
    return searchPages(option, global,
                       [&callback](Entry&& e) { return forEachLeaf(std::move(e), callback); });
  }

  std::unique_ptr<ResourceCatalogRepository> Fork() override {
    return std::make_unique<resourceCatalogRepository>(client::ForkResourceCatalogClient(client_, context_),
                                                       context_);
  }

 private:
  // Walks the pages of a search, handing each entry as received to `callback`.
  Error searchPages(const std::optional<SearchOption>& option, bool global, const EntryCallback& callback) {
    rest::Values params{{"include", {"*"}}};
    if (option) makeRequest(*option, params);
    if (global) params["account"] = {"global"};
    Result<rest::URL> address = rest::ParseURL(client_.URL(kAPIPath) + "?" + rest::EncodeValues(params));
    if (!address) return address.error();
    return sdk::common::ErrorOf(
        client_.GetPaginated<Entry>(std::move(*address), models::DecodeEntry, callback));
  }

  // Options that are not set add no parameter. A query that is present but has neither keywords
  // nor filters still adds an empty q.
  static void makeRequest(const SearchOption& option, rest::Values& params) {
    if (!option.SortBy.empty()) params["sort-by"].push_back(option.SortBy);
    if (option.Desending) params["descending"].push_back("true");
    if (option.Query) params["q"].push_back(option.Query->String());
  }

  Client client_;
  sdk::plugin::PluginContext& context_;
};

}  // namespace

Error ResourceCatalogRepository::SearchEach(const std::optional<SearchOption>& option, bool global,
                                            const EntryCallback& callback) {
  // Everything is fetched and flattened before the first callback, so a failure on any page means
  // the callback is not called at all. That costs the memory of the full result, and stopping
  // early saves no requests.
  Result<std::vector<Entry>> found = Search(option, global, false);
  if (!found) return found.error();
  for (Entry& e : *found) {
    if (!callback(std::move(e))) break;
  }
  return nullptr;
}

std::unique_ptr<ResourceCatalogRepository> NewResourceCatalogRepository(sdk::plugin::PluginContext& context) {
  return resourceCatalogRepositoryOver(
      client::NewResourceCatalogClient(ResourceCatalogEndpoint(context), context), context);
}

std::unique_ptr<ResourceCatalogRepository> resourceCatalogRepositoryOver(
    Client client, sdk::plugin::PluginContext& context) {
  return std::make_unique<resourceCatalogRepository>(std::move(client), context);
}

}  // namespace plugin::api
