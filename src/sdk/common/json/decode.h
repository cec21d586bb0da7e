#pragma once

#include "sdk/common/error.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::common::json {

// Deepest nesting of arrays and objects that Parse accepts.
inline constexpr int kMaxDepth = 512;

// Parses a JSON document. A malformed document, a number beyond the range of
// a 64-bit real and nesting deeper than kMaxDepth give an error whose text
// starts with "invalid JSON: " and says why; no exception escapes. Inside
// strings, each byte that is not part of valid UTF-8 and each escaped
// surrogate that is not half of a pair (\ud800 alone) reads as U+FFFD, and
// the rest of the document is kept.
Result<nlohmann::json> Parse(std::string_view text);

// Parses a JSON document as Parse does, except that text which is not valid
// UTF-8 (or escapes a lone surrogate) is an error rather than repaired: for a
// document a user wrote that goes on to a service as written.
Result<nlohmann::json> ParseStrict(std::string_view text);

// Parses the first JSON value of a text, as Parse does; what follows that
// value is not examined.
Result<nlohmann::json> ParseFirst(std::string_view text);

// The member of an object for a record field: the member whose key equals
// the field name exactly, else the first whose key equals it without regard
// to ASCII letter case; null when there is none or value is not an object.
const nlohmann::json* Field(const nlohmann::json& object, std::string_view key);

// Decodes the fields of one record from a JSON object, the way the host reads
// its files: keys match field names without regard to letter case (an exact
// match wins), unknown keys are ignored, a missing key or a null value leaves
// the field as it was (a null list becomes absent). A value of the wrong kind
// leaves its field unchanged, decoding goes on with the other fields, and the
// first such problem is kept as the decoder's error.
class RecordDecoder {
 public:
  // `record` names the record in error texts. A value that is neither an
  // object nor null is an error; nothing is decoded from it.
  RecordDecoder(const nlohmann::json& value, std::string record);

  RecordDecoder& Str(std::string_view key, std::string& out);
  RecordDecoder& Bool(std::string_view key, bool& out);
  RecordDecoder& Int(std::string_view key, std::int64_t& out);
  RecordDecoder& Int(std::string_view key, int& out);
  RecordDecoder& UInt(std::string_view key, std::uint64_t& out);
  RecordDecoder& Double(std::string_view key, double& out);
  RecordDecoder& StrList(std::string_view key, std::optional<std::vector<std::string>>& out);
  RecordDecoder& StrList(std::string_view key, std::vector<std::string>& out);
  // Any JSON value, copied as it is (null included).
  RecordDecoder& Raw(std::string_view key, nlohmann::json& out);

  // A nested record: `decode` is called with the member's value when the key
  // is present and not null, and returns that record's decoding error.
  template <typename F>
  RecordDecoder& Nested(std::string_view key, F&& decode) {
    if (const nlohmann::json* v = Member(key)) Keep(decode(*v));
    return *this;
  }

  // A list of nested records: absent (nullopt) for null, else one element per
  // array item, each built from `fresh` and filled by `decode`.
  template <typename T, typename F>
  RecordDecoder& List(std::string_view key, std::optional<std::vector<T>>& out, const T& fresh, F&& decode) {
    if (!Present(key)) return *this;
    const nlohmann::json& v = *Field(*value_, key);
    if (IsNull(v)) {
      out.reset();
      return *this;
    }
    if (!IsArray(v)) {
      Mismatch(key, v, "array");
      return *this;
    }
    std::vector<T> items;
    for (size_t i = 0; i < ArraySize(v); ++i) {
      T item = fresh;
      Keep(decode(At(v, i), item));
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return *this;
  }

  // The first problem met, or null.
  Error error() const { return error_; }

  // Keeps err as the decoder's error unless one is already kept.
  void Keep(Error err);

 private:
  bool Present(std::string_view key) const;
  const nlohmann::json* Member(std::string_view key) const;  // null for missing or JSON null
  void Mismatch(std::string_view key, const nlohmann::json& v, std::string_view want);
  static bool IsNull(const nlohmann::json& v);
  static bool IsArray(const nlohmann::json& v);
  static size_t ArraySize(const nlohmann::json& v);
  static const nlohmann::json& At(const nlohmann::json& v, size_t i);

  const nlohmann::json* value_;
  std::string record_;
  Error error_;
};

// The name of a JSON value's kind as error texts use it: "string", "number",
// "bool", "array", "object", "null".
std::string KindName(const nlohmann::json& v);

}  // namespace sdk::common::json
