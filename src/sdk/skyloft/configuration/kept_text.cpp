#include "sdk/skyloft/configuration/kept_text.h"

#include "sdk/common/json/decode.h"
#include "sdk/common/json/host_json.h"
#include "sdk/common/json/scan.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <string>

namespace sdk::skyloft::configuration {

namespace {

// The length of v written indented `depth` levels in, as MarshalIndent
// writes it; once the count is past `limit` it stops with what it has.
size_t IndentedLength(const nlohmann::json& v, size_t depth, size_t limit) {
  if (common::json::IsVerbatim(v)) return common::json::VerbatimText(v).size();
  if (v.is_string()) return common::json::QuoteString(v.get_ref<const std::string&>()).size();
  if (!v.is_array() && !v.is_object()) return common::json::Marshal(v).size();
  if (v.empty()) return 2;
  // The brackets, a line break and indent before each element and before
  // the closing bracket, and the commas between elements.
  const size_t k = v.size();
  size_t n = 2 + k * (1 + 2 * (depth + 1)) + (k - 1) + 1 + 2 * depth;
  for (auto it = v.begin(); it != v.end() && n <= limit; ++it) {
    if (v.is_object()) n += common::json::QuoteString(it.key()).size() + 2;  // "key":
    n += IndentedLength(*it, depth + 1, limit - std::min(limit, n));
  }
  return n;
}

}  // namespace

void KeepGrowingValuesAsText(nlohmann::json& object, std::string_view source) {
  if (!object.is_object() || object.empty()) return;
  // Most files come out as large as they came; only one that grows is
  // looked at member by member.
  const size_t whole = 2 * source.size() + 256;
  if (IndentedLength(object, 0, whole) <= whole) return;
  const common::json::Scanned scan = common::json::ScanDocument(source);
  if (!scan.valid || !scan.object) return;
  // The text of each key's last member: the one that the reader kept.
  std::map<std::string, std::string_view, std::less<>> texts;
  for (const common::json::ScannedMember& m : scan.members) {
    auto key = common::json::Parse(m.key);
    if (key && key->is_string()) texts[key->get<std::string>()] = m.value;
  }
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (common::json::IsVerbatim(*it)) continue;
    auto text = texts.find(it.key());
    if (text == texts.end()) continue;
    const size_t most = 2 * text->second.size() + 256;
    if (IndentedLength(*it, 1, most) > most) *it = common::json::Verbatim(text->second);
  }
}

}  // namespace sdk::skyloft::configuration
