// The resource catalog: a tree of entries (services and infrastructure
// offerings, their plans or flavors, and deployments in locations) with
// search, drill-down, children by kind and reload from Cloud Foundry.

#include "answers.h"
#include "platform.h"

#include <algorithm>
#include <cctype>

namespace sandbox {

namespace rest = sdk::common::rest;
using nlohmann::json;

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes of
// UTF-8 text can be where char is signed.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Used when a request names no limit; EntryPage takes an explicit limit of 1 to 200.
constexpr int kDefaultPageSize = 20;

// An entry's overview texts: one description for English or one per language.
json Overview(const std::string& display, const json& description) {
  json ui = json::object();
  // An object is read as language to text, so {"en": "A", "de": "B"} gives two entries that share
  // the display name. Anything else ends up under "en", with an empty text when it is not a
  // string.
  if (description.is_object()) {
    for (const auto& [lang, text] : description.items()) {
      ui[lang] = {{"display_name", display}, {"description", text}, {"long_description", text}};
    }
  } else {
    ui["en"] = {{"display_name", display},
                {"description", description.is_string() ? description : json("")},
                {"long_description", description.is_string() ? description : json("")}};
  }
  return ui;
}

}  // namespace

// Appends an entry and links it to its parent by id; an empty parent makes it a root. Takes no
// lock itself. The index is the size before the push, and the id is copied out first because the
// entry is moved away. Positions never shift, since entries are only appended, so entry_index_ and
// stored search results can hold plain indexes.
void Platform::AddEntry(json entry, const std::string& parent) {
  const std::string id = entry["id"];
  entry["parent_id"] = parent;
  entry_index_[id] = entries_.size();
  entries_.push_back(std::move(entry));
  if (!parent.empty()) children_[parent].push_back(id);
  // Stored results were computed without the new entry and would leave it out.
  searches_.clear();
}

// Flattens the nested seed document into entries, parent before children, so catalog order is each
// service followed by its plans, and each plan by its deployments. Missing fields get defaults,
// and ids are derived from the level above.
void Platform::SeedCatalog(const json& catalog) {
  for (const json& s : catalog) {
    const std::string name = s.value("name", "");
    const std::string sid = s.value("id", name);
    const bool rc = s.value("rc_compatible", false);
    // A service that does not say whether it is provisionable follows its rc_compatible flag.
    json metadata = {{"service",
                      {{"active", s.value("active", true)},
                       {"bindable", s.value("bindable", true)},
                       {"provisionable", s.value("provisionable", rc)},
                       {"state", s.value("state", "ga")}}},
                     {"rc_compatible", rc}};
    // Set only when the seed has it; Reload otherwise compares against the entry's own name.
    if (s.contains("original_name")) metadata["original_name"] = s["original_name"];
    AddEntry({{"id", sid},
              {"name", name},
              {"kind", s.value("kind", "service")},
              {"provider", {{"name", s.value("provider", "Skyloft")}, {"email", "catalog@skyloft.example"}}},
              {"group", false},
              {"tags", s.value("tags", json::array())},
              {"metadata", metadata},
              {"overview_ui", Overview(s.value("display_name", name), s.value("description", json("")))},
              {"images", {{"image", "https://assets.sandbox.example/icons/" + name + ".svg"}}}},
             "");
    for (const json& p : s.value("plans", json::array())) {
      const std::string pname = p.value("name", "");
      // Without an id of its own, plan "lite" of service id "synthetic-0000" becomes
      // "synthetic-0000-lite".
      const std::string pid = p.value("id", sid + "-" + pname);
      const bool prc = p.value("rc_compatible", false);
      AddEntry({{"id", pid},
                {"name", pname},
                {"kind", p.value("kind", "plan")},
                {"tags", json::array()},
                {"metadata", {{"plan", {{"active", true}, {"bindable", true}}}, {"rc_compatible", prc}}},
                {"overview_ui", Overview(pname, "The " + pname + " plan of " + name + ".")}},
               sid);
      for (const json& d : p.value("deployments", json::array())) {
        const std::string location = d.value("location", "");
        // The id contains the plan's id but the name below does not: plans of one service in the
        // same location have deployments of equal name, such as "synthetic-0000-us-south", told
        // apart by ids such as "synthetic-0000-lite-us-south".
        const std::string did = pid + "-" + location;
        AddEntry({{"id", did},
                  {"name", name + "-" + location},
                  {"kind", "deployment"},
                  {"tags", json::array()},
                  {"metadata",
                   {{"deployment", {{"deployment_id", did}, {"location", location}}},
                    {"rc_compatible", d.value("rc_compatible", false)}}}},
                 pid);
      }
    }
  }
}

// Gives no ids, so SeedCatalog derives them from the names. Each service becomes ten entries
// there: itself, three plans and six deployments; n = 100 makes 1000 entries.
json SyntheticCatalog(int n) {
  static const char* locations[] = {"us-south", "us-east", "eu-de", "eu-gb", "jp-tok", "au-syd"};
  json catalog = json::array();
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "synthetic-%04d", i);
    json plans = json::array();
    for (int j = 0; j < 3; ++j) {
      static const char* plan_names[] = {"lite", "standard", "enterprise"};
      json deployments = json::array();
      for (int k = 0; k < 2; ++k) {
        // The sum spreads locations over services and plans, and the two deployments of a plan
        // always differ. For i = 4, j = 1 the indexes are 5 and 6 % 6 = 0: "au-syd" and
        // "us-south".
        deployments.push_back({{"location", locations[(i + j + k) % 6]}, {"rc_compatible", true}});
      }
      plans.push_back(
          {{"name", plan_names[j]}, {"kind", "plan"}, {"rc_compatible", true}, {"deployments", deployments}});
    }
    catalog.push_back({{"name", name},
                       {"kind", "service"},
                       {"description", std::string("Generated service ") + name + "."},
                       {"tags", {"synthetic"}},
                       {"rc_compatible", true},
                       {"plans", plans}});
  }
  return catalog;
}

// Checks the account, then picks the operation by method and the number of path segments. An
// absent account, "global" and the user's own account are accepted alike and do not narrow the
// results.
Response Platform::ResourceCatalog(const Request& request, const std::vector<std::string>& rest) {
  const std::string account = request.Param("account");
  if (!account.empty() && account != "global" && account != tokens_.user().AccountID) {
    return ResourceCatalogError(400, "Unknown account '" + account + "'.");
  }
  const std::string& m = request.Method;
  // Held until the answer is built: the operations below pass pointers into entries_ to EntryPage,
  // use searches_, and Reload changes an entry in place. They must not lock mu_ themselves, as
  // std::mutex is not recursive.
  std::lock_guard lock(mu_);
  if (rest == std::vector<std::string>{"reload"} && m == "POST") return Reload(request);
  if (rest.size() >= 2 && rest[0] == "api" && rest[1] == "v1" && m == "GET") {
    if (rest.size() == 2) return SearchEntries(request);
    if (rest.size() == 3) return DrillDown(request, rest[2]);
    if (rest.size() == 4) return EntryChildren(request, rest[2], rest[3]);
  }
  return ResourceCatalogError(404, "No resource catalog operation " + m + " " + request.Path + ".");
}

// Cuts one page out of the complete result list. An offset past the end is no error: it gives
// empty resources with the full resource_count.
Response Platform::EntryPage(const Request& request, const std::vector<const json*>& entries) {
  int offset = 0, limit = kDefaultPageSize;
  try {
    if (!request.Param("offset").empty()) offset = std::stoi(request.Param("offset"));
    if (!request.Param("limit").empty()) limit = std::stoi(request.Param("limit"));
  } catch (const std::exception&) {
    return ResourceCatalogError(400, "offset and limit must be numbers.");
  }
  // A limit of 0 would produce a next link with the same offset, and a client following it would
  // never finish.
  if (offset < 0 || limit < 1 || limit > 200) return ResourceCatalogError(400, "Invalid offset or limit.");
  const int total = static_cast<int>(entries.size());
  json resources = json::array();
  for (int i = offset; i < std::min(total, offset + limit); ++i) resources.push_back(*entries[static_cast<size_t>(i)]);
  json page = {{"offset", offset}, {"limit", limit}, {"resource_count", total}, {"resources", resources}};
  // With 45 entries and a limit of 20, offset 20 returns entries 20 to 39 and links to offset 40;
  // that page holds the last five and has no next, because 60 is not below 45.
  if (offset + limit < total) {
    // Copying the whole query keeps q, sort-by and descending in the link, so the next page finds
    // the same stored search.
    rest::Values values = request.Query;
    values["offset"] = {std::to_string(offset + limit)};
    values["limit"] = {std::to_string(limit)};
    page["next"] = request.Path + "?" + EncodeQuery(values);
  }
  return JSONAnswer(200, page);
}

Response Platform::SearchEntries(const Request& request) {
  const std::string q = request.Param("q");
  const std::string sort_by = request.Param("sort-by");
  const bool descending = request.Param("descending") == "true";
  // One lookup both finds a stored result and reserves the place for a new one; the scan runs only
  // when the key was absent.
  auto [memo, fresh] = searches_.try_emplace({q, sort_by, descending});
  if (fresh) memo->second = FindEntries(q, sort_by, descending);
  std::vector<const json*> found;
  found.reserve(memo->second.size());
  for (size_t i : memo->second) found.push_back(&entries_[i]);
  return EntryPage(request, found);
}

// Splits q at spaces. Terms starting with "kind:" are alternatives, while every other word must
// match: "kind:service kind:iaas Db" finds services or iaas entries that match "db". An empty q
// finds every entry.
std::vector<size_t> Platform::FindEntries(const std::string& q, const std::string& sort_by, bool descending) const {
  std::vector<std::string> kinds, words;
  size_t start = 0;
  while (start < q.size()) {
    size_t end = q.find(' ', start);
    if (end == std::string::npos) end = q.size();
    std::string term = q.substr(start, end - start);
    if (term.starts_with("kind:")) {
      kinds.push_back(term.substr(5));
    } else if (!term.empty()) {
      words.push_back(Lower(term));
    }
    // Steps over the space; doubled spaces yield empty terms, which are dropped above.
    start = end + 1;
  }
  std::vector<size_t> found;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const json& e = entries_[i];
    if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), e.value("kind", "")) == kinds.end()) continue;
    const std::string name = Lower(e.value("name", ""));
    // Const access with [] needs the key to exist, so every entry must carry tags; SeedCatalog
    // gives plans and deployments an empty array for this.
    const json& tags = e["tags"];
    bool all = std::all_of(words.begin(), words.end(), [&](const std::string& w) {
      // A word may match anywhere inside the lowered name, but must equal a tag as a whole.
      return name.find(w) != std::string::npos || std::find(tags.begin(), tags.end(), json(w)) != tags.end();
    });
    if (all) found.push_back(i);
  }
  if (!sort_by.empty()) {
    // Entries lacking the field compare as "" and come first. The stable sort keeps ties in
    // catalog order; descending reverses the finished list, ties included, and has no effect
    // without a sort field.
    std::stable_sort(found.begin(), found.end(), [&](size_t a, size_t b) {
      return entries_[a].value(sort_by, "") < entries_[b].value(sort_by, "");
    });
    if (descending) std::reverse(found.begin(), found.end());
  }
  return found;
}

// Copies the entry and nests its descendants down to depth levels. At depth 0 the "children" key
// is left out; above that, a leaf gets an empty array. A negative depth never reaches 0, so the
// recursion ends only at the leaves.
json Platform::EntryWithChildren(const std::string& id, int depth) const {
  json entry = entries_[entry_index_.at(id)];
  if (depth == 0) return entry;
  json kids = json::array();
  auto it = children_.find(id);
  if (it != children_.end()) {
    for (const std::string& child : it->second) kids.push_back(EntryWithChildren(child, depth - 1));
  }
  entry["children"] = kids;
  return entry;
}

// Without a depth the entry comes alone; depth=2 on a service includes its plans and their
// deployments, and "*" the whole subtree.
Response Platform::DrillDown(const Request& request, const std::string& id) {
  if (!entry_index_.contains(id)) return ResourceCatalogError(404, "Entry '" + id + "' was not found.");
  const std::string depth = request.Param("depth");
  int n = 0;
  if (depth == "*") {
    n = -1;
  } else if (!depth.empty()) {
    try {
      n = std::stoi(depth);
    } catch (const std::exception&) {
      return ResourceCatalogError(400, "depth must be a number or '*'.");
    }
  }
  return JSONAnswer(200, EntryWithChildren(id, n));
}

// Lists direct children only, with "*" for any kind. A known entry without matching children gives
// an empty page, not a 404.
Response Platform::EntryChildren(const Request& request, const std::string& id, const std::string& kind) {
  if (!entry_index_.contains(id)) return ResourceCatalogError(404, "Entry '" + id + "' was not found.");
  std::vector<const json*> found;
  auto it = children_.find(id);
  if (it != children_.end()) {
    for (const std::string& child : it->second) {
      const json& e = entries_[entry_index_.at(child)];
      if (kind == "*" || e.value("kind", "") == kind) found.push_back(&e);
    }
  }
  return EntryPage(request, found);
}

Response Platform::Reload(const Request& request) {
  // With exceptions turned off, malformed JSON becomes a discarded value, which is not an object
  // and gets the 400 below.
  json body = json::parse(request.Body, nullptr, false);
  if (!body.is_object()) return ResourceCatalogError(400, "The body must be a JSON object.");
  const std::string id = body.value("service_id", "");
  const std::string name = body.value("service_name", "");
  auto it = entry_index_.find(id);
  if (it == entry_index_.end()) return ResourceCatalogError(404, "Entry '" + id + "' was not found.");
  json& entry = entries_[it->second];
  const std::string kind = entry.value("kind", "");
  if (kind != "service" && kind != "iaas") {
    return ResourceCatalogError(400, "Entry '" + id + "' is a " + kind + ", not a service.");
  }
  // The caller must send the name Cloud Foundry knows, which is original_name where the entry has
  // one; a mismatch is a 409.
  const std::string cf_name = entry["metadata"].value("original_name", entry.value("name", ""));
  if (name != cf_name) {
    return ResourceCatalogError(409,
                                "Cloud Foundry has no service '" + name + "' behind entry '" + id + "'.");
  }
  // Counts reloads in the entry itself, starting from 0. Stored searches stay valid, since they
  // hold indexes and not copies.
  entry["metadata"]["reloads"] = entry["metadata"].value("reloads", 0) + 1;
  return JSONAnswer(200, json{{"service_id", id}, {"service_name", name}, {"status", "reloaded"}});
}

}  // namespace sandbox
