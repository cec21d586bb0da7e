#pragma once

#include "sdk/common/error.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sdk::common::json {

// Deepest nesting of arrays and objects that Parse accepts.
inline constexpr int kMaxDepth = 512;

// The most values (objects, arrays, strings, numbers, true, false and null,
// at any depth; keys do not count) that Parse, ParseStrict and ParseFirst
// build from one document. The byte cap of an answer does not bound what it
// decodes to: 64 MB of "{}," is 21 million objects, some 2 GB in memory.
// A million values take some 160 MB at the most (members with keys of 50
// letters), and hold some twenty times the largest page a catalog service
// serves.
inline constexpr std::size_t kMaxValues = 1'000'000;
// No bound on the values of a document.
inline constexpr std::size_t kAnyNumberOfValues = static_cast<std::size_t>(-1);

// The error of a document or an answer beyond what it may decode to
// (kMaxValues, kMaxRecords). Recognised by kind, so that a caller that
// words its decoding errors passes this one on as it is.
class TooLargeError : public ErrorValue {
 public:
  explicit TooLargeError(std::string text) : text_(std::move(text)) {}
  std::string Error() const override { return text_; }

 private:
  std::string text_;
};

// Parses a JSON document. A malformed document, a number beyond the range of
// a 64-bit real and nesting deeper than kMaxDepth give an error whose text
// starts with "invalid JSON: " and says why; a document of more than
// `maxValues` values gives a TooLargeError, "the JSON document holds more
// than N values, the most one document may hold; giving up", before more are
// built. No exception of the library escapes. Inside strings, each byte that
// is not part of valid UTF-8 and each escaped surrogate that is not half of
// a pair (\ud800 alone) reads as U+FFFD, and the rest of the document is
// kept.
Result<nlohmann::json> Parse(std::string_view text, std::size_t maxValues = kMaxValues);

// Parses a JSON document as Parse does, except that text which is not valid
// UTF-8 (or escapes a lone surrogate) is an error rather than repaired: for a
// document a user wrote that goes on to a service as written.
Result<nlohmann::json> ParseStrict(std::string_view text, std::size_t maxValues = kMaxValues);

// Parses the first JSON value of a text, as Parse does; what follows that
// value is not examined.
Result<nlohmann::json> ParseFirst(std::string_view text, std::size_t maxValues = kMaxValues);

// Empties a value without allocating: the library's destructor first
// copies the children of a container into a list, which fails when memory
// is short, and a failure in a destructor ends the process. For a value of
// Parse, ParseStrict or ParseFirst (at most kMaxDepth levels deep, as the
// recursion here is). The value is null afterwards.
void Release(nlohmann::json& value) noexcept;

// Releases a value when the scope ends, however it ends (an exception
// unwinding through a large value's destructor would otherwise allocate).
class ReleaseAtExit {
 public:
  explicit ReleaseAtExit(nlohmann::json& value) : value_(value) {}
  ~ReleaseAtExit() { Release(value_); }
  ReleaseAtExit(const ReleaseAtExit&) = delete;
  ReleaseAtExit& operator=(const ReleaseAtExit&) = delete;

 private:
  nlohmann::json& value_;
};

// The most records that the lists of one answer may decode to: the elements
// of a page's resources and of every list of records in it, at any depth. A
// record weighs far more than the JSON value it comes from (an empty object
// becomes a record of some 600 bytes, and a listing copies it twice more),
// so that 100,000 of them, some 500 times a page of a catalog service, keep
// a listing within a few hundred MB.
inline constexpr std::size_t kMaxRecords = 100'000;

// Counts the records that list decoding builds on this thread while it
// lives (the decoding of one answer); budgets nest, the inner one counting.
// Without one, lists decode without bound. Charge is called by the decoders
// of lists before they build their elements.
class RecordBudget {
 public:
  explicit RecordBudget(std::size_t most = kMaxRecords);
  ~RecordBudget();
  RecordBudget(const RecordBudget&) = delete;
  RecordBudget& operator=(const RecordBudget&) = delete;

  // Takes `count` records from the budget of this thread, if there is one.
  // A TooLargeError, "the answer decodes to more than N records, the most
  // one answer may decode to; giving up", when fewer are left; nothing is
  // taken then.
  static Error Charge(std::size_t count);

 private:
  std::size_t most_;
  std::size_t left_;
  RecordBudget* outer_;
};

// Parses a document that is kept and written again (a configuration file)
// as Parse does, except that the members of a top-level object whose values
// are beyond what Parse reads exactly (nested deeper than kMaxDepth, or
// holding a number that does not read back as written: out of the range of
// a 64-bit real, or an integer beyond 64 bits that a real would round) are
// kept as their exact text, in Verbatim values. Such a document is no error,
// and writing its value gives those members back as they were. A document
// that is not an object has no members to keep: it gives Parse's result.
Result<nlohmann::json> ParseKeeping(std::string_view text);

// A value that holds the exact text of a JSON value, written out as it is
// by the writers of host_json.h. Only ParseKeeping makes them.
nlohmann::json Verbatim(std::string_view text);
bool IsVerbatim(const nlohmann::json& v);
// The text of a Verbatim value; empty for any other value.
std::string_view VerbatimText(const nlohmann::json& v);
// The value that Parse reads from a Verbatim value's text, or Parse's error.
Result<nlohmann::json> Resolve(const nlohmann::json& verbatim);

namespace detail {
// Parse (with `repair`) or ParseStrict (without), or with `firstOnly`
// ParseFirst, but every document read by the library: what they would give
// without their quick parser. For tests that hold the quick parser to the
// library.
Result<nlohmann::json> ParseWithLibrary(std::string_view text, bool repair,
                                        std::size_t maxValues = kMaxValues, bool firstOnly = false);
}  // namespace detail

// The member of an object for a record field: the member whose key equals
// the field name exactly, else the first whose key equals it without regard
// to ASCII letter case; null when there is none or value is not an object.
const nlohmann::json* Field(const nlohmann::json& object, std::string_view key);

// Decodes the fields of one record from a JSON object, the way the host reads
// its files: keys match field names without regard to letter case (an exact
// match wins), unknown keys are ignored, a missing key or a null value leaves
// the field as it was (a null list becomes absent). A value of the wrong kind
// leaves its field unchanged, decoding goes on with the other fields, and the
// first such problem is kept as the decoder's error. A Verbatim member is
// decoded from the value Parse reads from its text; one that Parse cannot
// read leaves its field unchanged with an error.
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
  // array item, each built from `fresh` and filled by `decode`. The items
  // are charged to the thread's RecordBudget first; beyond it the field is
  // left as it was, with the budget's error.
  template <typename T, typename F>
  RecordDecoder& List(std::string_view key, std::optional<std::vector<T>>& out, const T& fresh, F&& decode) {
    const nlohmann::json* found = Present(key);
    if (!found) return *this;
    const nlohmann::json& v = *found;
    if (IsNull(v)) {
      out.reset();
      return *this;
    }
    if (!IsArray(v)) {
      Mismatch(key, v, "array");
      return *this;
    }
    if (Error err = RecordBudget::Charge(ArraySize(v))) {
      Keep(std::move(err));
      return *this;
    }
    std::vector<T> items;
    items.reserve(ArraySize(v));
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
  // The member for key, a Verbatim one read; null when it is missing or
  // cannot be read (an error is kept then).
  const nlohmann::json* Present(std::string_view key);
  const nlohmann::json* Member(std::string_view key);  // null also for JSON null
  void Mismatch(std::string_view key, const nlohmann::json& v, std::string_view want);
  static bool IsNull(const nlohmann::json& v);
  static bool IsArray(const nlohmann::json& v);
  static size_t ArraySize(const nlohmann::json& v);
  static const nlohmann::json& At(const nlohmann::json& v, size_t i);

  const nlohmann::json* value_;
  std::string record_;
  Error error_;
  // The values read from Verbatim members, with their texts for error texts.
  std::vector<std::pair<std::shared_ptr<const nlohmann::json>, std::string_view>> resolved_;
};

// The name of a JSON value's kind as error texts use it: "string", "number",
// "bool", "array", "object", "null".
std::string KindName(const nlohmann::json& v);

}  // namespace sdk::common::json
