#pragma once

#include "plugin/models/entry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plugin::api {

// A search query: keywords in the order added, then filter terms.
class Query {
 public:
  using Value = std::variant<std::string, std::int64_t, bool>;

  // Appends a keyword.
  Query& Keyword(std::string keyword);
  // Sets one filter term, replacing an earlier value under the same key.
  Query& Filter(std::string key, Value value);
  // The keywords joined by one space, then " key:value" per filter term,
  // trimmed of surrounding white space.
  std::string String() const;

 private:
  std::vector<std::string> keywords_;
  std::map<std::string, Value> filter_;
};

struct SearchOption {
  std::optional<api::Query> Query;
  std::string SortBy;  // empty: no sort
  bool Desending = false;
};

// Receives leaf entries one by one; false ends the walk at once.
using LeafCallback = std::function<bool(models::Entry&& leaf)>;

// The leaves of the entries, depth first, in order: an entry without
// children stands for itself, one with children for the leaves below it.
std::vector<models::Entry> flattenSearchResult(std::vector<models::Entry> entries);
// Hands the leaves of one entry to the callback, depth first; false as soon
// as the callback returns false.
bool forEachLeaf(models::Entry&& entry, const LeafCallback& callback);

}  // namespace plugin::api
