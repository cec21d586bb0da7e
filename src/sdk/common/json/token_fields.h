#pragma once

// Decoding a record's fields straight from the tokens of its file, without
// building a document, for files whose text the document way reads with
// certainty to the same values: RecordDecoder's rules (an exact key wins,
// else the first in byte order that matches without regard to ASCII letter
// case; a null leaves a field as it was, a null list becomes absent) over
// members found by the tokenizer's reader. Anything this does not take
// (a value of the wrong kind or out of its field's range, and every text
// ReadPlainObject refuses) is for the caller to hand to the document way,
// which also words the errors. Include this only in source files.

#include "sdk/common/json/field_table.h"
#include "sdk/common/json/tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sdk::common::json {

// One member of a top-level object.
struct PlainMember {
  std::string key;        // decoded
  Token first;            // the value's first token
  std::string_view text;  // the value's whole text
};

// Reads the members of text when it is one JSON object that ParseKeeping
// reads exactly, every member as written: no byte order mark and no NUL
// byte, strings of valid UTF-8 without escaped surrogates, numbers only
// integers of at most 18 digits, at most 64 levels, and no key twice in the
// top-level object. False for any other text (members are then unspecified).
bool ReadPlainObject(std::string_view text, std::vector<PlainMember>& members);

// The member for a field's key under RecordDecoder's rules, or null.
const PlainMember* FindPlainMember(const std::vector<PlainMember>& members, std::string_view key);

namespace token_fields_detail {

// The value of an integer token of ReadPlainObject (at most 18 digits).
inline std::int64_t IntegerValue(const Token& t) {
  std::string_view s = t.text;
  bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  std::int64_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return negative ? -v : v;
}

template <typename T>
bool Decode(const PlainMember& m, T& out, std::size_t& listItems, bool& listSeen) {
  const Token& t = m.first;
  if (t.kind == TokenKind::kNull) {
    if constexpr (field_table_detail::IsOptionalList<T>::value) out.reset();
    return true;
  }
  if constexpr (std::is_same_v<T, std::string>) {
    if (t.kind != TokenKind::kString) return false;
    out.clear();
    return AppendString(t, out);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (t.kind != TokenKind::kTrue && t.kind != TokenKind::kFalse) return false;
    out = t.kind == TokenKind::kTrue;
    return true;
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    // "-0" reads as a signed integer, which this field refuses.
    if (t.kind != TokenKind::kNumber || t.text.front() == '-') return false;
    out = static_cast<std::uint64_t>(IntegerValue(t));
    return true;
  } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, int>) {
    if (t.kind != TokenKind::kNumber) return false;
    std::int64_t v = IntegerValue(t);
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
    out = static_cast<T>(v);
    return true;
  } else if constexpr (field_table_detail::IsOptionalList<T>::value) {
    // The items are charged to the thread's budget by the caller, once all
    // fields decoded: a second list would be charged apart, so it is left
    // to the document way.
    if (t.kind != TokenKind::kBeginArray || listSeen) return false;
    auto parsed = Parse(m.text, kAnyNumberOfValues);
    if (!parsed || !parsed->is_array()) return false;
    using Item = typename field_table_detail::IsOptionalList<T>::Item;
    std::vector<Item> items;
    items.reserve(parsed->size());
    for (const nlohmann::json& v : *parsed) {
      Item item{};
      if (FromJSON(v, item)) return false;
      items.push_back(std::move(item));
    }
    listSeen = true;
    listItems = items.size();
    out = std::move(items);
    return true;
  } else {
    static_assert(std::is_class_v<T>, "no JSON rule for this field type");
    if (t.kind != TokenKind::kBeginObject) return false;
    auto parsed = Parse(m.text, kAnyNumberOfValues);
    if (!parsed) return false;
    return !FromJSON(*parsed, out);
  }
}

}  // namespace token_fields_detail

// Decodes the table's fields of record from members; true when every one
// decoded without a problem. A list's items are then to be charged to the
// thread's RecordBudget (listItems, when listSeen). On false the record is
// partly written: decode into a copy.
template <typename Record, typename Table>
bool DecodePlainFields(const std::vector<PlainMember>& members, Record& record, const Table& table,
                       std::size_t& listItems, bool& listSeen) {
  bool ok = true;
  table(record, [&]<typename T>(std::string_view key, T& out, Omit = Omit::Never) {
    if (!ok) return;
    if (const PlainMember* m = FindPlainMember(members, key))
      ok = token_fields_detail::Decode(*m, out, listItems, listSeen);
  });
  return ok;
}

}  // namespace sdk::common::json
