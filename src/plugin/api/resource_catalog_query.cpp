#include "plugin/api/resource_catalog_query.h"

#include "sdk/common/strings/strings.h"

#include <string>
#include <variant>

namespace plugin::api {
namespace {

std::string valueText(const Query::Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  return std::get<bool>(v) ? "true" : "false";
}

}  // namespace

Query& Query::Keyword(std::string keyword) {
  keywords_.push_back(std::move(keyword));
  return *this;
}

Query& Query::Filter(std::string key, Value value) {
  // A second filter with the same key replaces the first, whereas keywords add up.
  filter_.insert_or_assign(std::move(key), std::move(value));
  return *this;
}

std::string Query::String() const {
  std::string s;
  for (size_t i = 0; i < keywords_.size(); ++i) {
    if (i > 0) s += ' ';
    s += keywords_[i];
  }
  for (const auto& [key, value] : filter_) s += " " + key + ":" + valueText(value);
  return std::string(sdk::common::strings::TrimSpace(s));
}

bool forEachLeaf(models::Entry&& entry, const LeafCallback& callback) {
  if (entry.Children.empty()) return callback(std::move(entry));
  for (models::Entry& child : entry.Children) {
    if (!forEachLeaf(std::move(child), callback)) return false;
  }
  return true;
}

std::vector<models::Entry> flattenSearchResult(std::vector<models::Entry> entries) {
  std::vector<models::Entry> out;
  out.reserve(entries.size());
  for (models::Entry& e : entries) {
    forEachLeaf(std::move(e), [&out](models::Entry&& leaf) {
      out.push_back(std::move(leaf));
      return true;
    });
  }
  return out;
}

}  // namespace plugin::api
