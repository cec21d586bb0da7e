#pragma once

// Decoding a record's fields straight from the tokens of its file, without
// building a document, for files whose text the document way reads with
// certainty to the same values: RecordDecoder's rules (an exact key wins,
// else the first in byte order that matches without regard to ASCII letter
// case; a null leaves a field as it was, a null list becomes absent) over
// the objects found by the tokenizer's reader. Anything this does not take
// (a value of the wrong kind or out of its field's range, and every text
// ReadPlainDocument refuses) is for the caller to hand to the document way,
// which also words the errors. Nested records decode through the record's
// own FromPlain, found by argument-dependent lookup. Include this only in
// source files.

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

// A value: its first token, and for a container its index among the
// document's objects or arrays.
struct PlainValue {
  Token first;
  std::size_t inner = 0;
};

struct PlainMember {
  std::string key;  // decoded
  PlainValue value;
};

struct PlainDocument {
  std::vector<std::vector<PlainMember>> objects;  // the first is the top level
  std::vector<std::vector<PlainValue>> arrays;
};

// Reads text when it is one JSON object that ParseKeeping reads exactly,
// every value as written: no byte order mark and no NUL byte, strings of
// valid UTF-8 without escaped surrogates, numbers only integers of at most
// 18 digits, at most 64 levels, and no key twice in one object. False for
// any other text (doc is then unspecified).
bool ReadPlainDocument(std::string_view text, PlainDocument& doc);

// The member of object for a field's key under RecordDecoder's rules, or
// null. `hint` is where the search starts (fields are mostly looked up in
// the order they are written), and is moved past the member found.
const PlainMember* FindPlainMember(const std::vector<PlainMember>& object, std::string_view key,
                                   std::size_t& hint);

// The one list a decoding may meet: its items are charged to the thread's
// RecordBudget by the caller once every field decoded. A second list would
// be charged apart, so it is left to the document way.
struct PlainList {
  bool seen = false;
  std::size_t items = 0;
};

namespace token_fields_detail {

// The value of an integer token of ReadPlainDocument (at most 18 digits).
inline std::int64_t IntegerValue(const Token& t) {
  std::string_view s = t.text;
  bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  std::int64_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return negative ? -v : v;
}

// The text of a string token of ReadPlainDocument: without escapes, the
// bytes between its quotes.
inline bool AssignString(const Token& t, std::string& out) {
  if (!t.escapes) {
    out.assign(t.text.substr(1, t.text.size() - 2));
    return true;
  }
  out.clear();
  return AppendString(t, out);
}

template <typename T>
bool Decode(const PlainDocument& doc, const PlainValue& value, T& out, PlainList& list) {
  const Token& t = value.first;
  if (t.kind == TokenKind::kNull) {
    if constexpr (field_table_detail::IsOptionalList<T>::value) out.reset();
    return true;
  }
  if constexpr (std::is_same_v<T, std::string>) {
    if (t.kind != TokenKind::kString) return false;
    return AssignString(t, out);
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
    if (t.kind != TokenKind::kBeginArray || list.seen) return false;
    using Item = typename field_table_detail::IsOptionalList<T>::Item;
    const std::vector<PlainValue>& values = doc.arrays[value.inner];
    std::vector<Item> items(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i].first.kind == TokenKind::kNull) continue;
      if (values[i].first.kind != TokenKind::kBeginObject) return false;
      if (!FromPlain(doc, values[i].inner, items[i], list)) return false;
    }
    list.seen = true;
    list.items = items.size();
    out = std::move(items);
    return true;
  } else {
    static_assert(std::is_class_v<T>, "no JSON rule for this field type");
    if (t.kind != TokenKind::kBeginObject) return false;
    return FromPlain(doc, value.inner, out, list);
  }
}

}  // namespace token_fields_detail

// Decodes the table's fields of record from doc's object; true when every
// one decoded without a problem. On false the record is partly written:
// decode into a copy.
template <typename Record, typename Table>
bool DecodePlainFields(const PlainDocument& doc, std::size_t object, Record& record, const Table& table,
                       PlainList& list) {
  bool ok = true;
  std::size_t hint = 0;
  const std::vector<PlainMember>& members = doc.objects[object];
  table(record, [&]<typename T>(std::string_view key, T& out, Omit = Omit::Never) {
    if (!ok) return;
    if (const PlainMember* m = FindPlainMember(members, key, hint))
      ok = token_fields_detail::Decode(doc, m->value, out, list);
  });
  return ok;
}

}  // namespace sdk::common::json
