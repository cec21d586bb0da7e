#pragma once

#include "sdk/common/error.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::common::json {

// As Parse (decode.h), except that a number beyond the range of a double
// (1e400) reads as 0 instead of failing. For checking the shape of a
// document whose number texts are kept elsewhere, as RawObject keeps them.
Result<nlohmann::json> ParseShape(std::string_view text);

// A JSON object that keeps every member exactly as it was written: the keys
// and values are held as their source text, so numbers of any size or
// precision, escapes, non-ASCII text, nested objects and arrays and null
// all come out as they went in. Only the white space between tokens is
// dropped.
class RawObject {
 public:
  // The object held by `text`, which must be one well-formed JSON object with
  // optional white space around it. Errors: the parse errors of Parse
  // ("invalid JSON: ..."), or "JSON <kind> is not an object".
  static Result<RawObject> Parse(std::string_view text);

  // Sets the member `key` to the JSON string `value`: the first member with
  // that key takes the new value and every later one is dropped; with no
  // such member, one is appended.
  void SetString(std::string_view key, std::string_view value);

  // The object in compact form: members in their order, keys and values as
  // written, no white space outside strings.
  std::string Compact() const;

  // The number of members (duplicate keys counted each time).
  size_t size() const { return members_.size(); }

  // The first key that an earlier member already has, if any.
  std::optional<std::string> RepeatedKey() const;

  // One member as written.
  struct Member {
    std::string key;       // decoded
    std::string rawKey;    // the string token as written, quotes included
    std::string rawValue;  // the value as written, white space outside strings removed
  };

 private:
  friend class RawDocument;

  std::vector<Member> members_;
};

// A JSON text read once for two uses: the value ParseShape gives, for
// checking a record's fields, and, when that value is an object, the
// object as written, for sending on.
class RawDocument {
 public:
  // Errors: those of ParseShape, word for word.
  static Result<RawDocument> Parse(std::string_view text);

  const nlohmann::json& Value() const { return *value_; }

  // The object as written; "JSON <kind> is not an object" when the value
  // is not one.
  Result<RawObject> Object() const;

 private:
  std::shared_ptr<const nlohmann::json> value_;
  RawObject object_;
};

}  // namespace sdk::common::json
