#include "sdk/common/json/raw_object.h"

#include "sdk/common/json/decode.h"
#include "sdk/common/json/host_json.h"
#include "sdk/common/json/tokenizer.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

namespace sdk::common::json {
namespace {

// Whether a number at `offset` is one that ParseShape reads as 0 when it
// overflows: one that starts the text or follows white space or a
// structural character.
bool StartsAToken(std::string_view text, size_t offset) {
  return offset == 0 || std::string_view(" \t\r\n:,[{").find(text[offset - 1]) != std::string_view::npos;
}

// Whether a number token is one that ParseShape reads as 0: beyond a
// double's range, at the start of a token, and not run on into bytes that
// could continue a number.
bool Overflows(std::string_view text, const Token& t) {
  if (!StartsAToken(text, t.offset)) return false;
  if (t.end() < text.size() &&
      std::string_view("0123456789+-.eE").find(text[t.end()]) != std::string_view::npos)
    return false;
  return !std::isfinite(std::strtod(std::string(t.text).c_str(), nullptr));
}

// The value of a number token as Parse reads it, or false where it fails
// to (beyond a double's range).
bool ReadNumberValue(const Token& t, nlohmann::json& out) {
  Result<nlohmann::json> read = json::Parse(t.text, 1);
  if (!read) return false;
  out = std::move(*read);
  return true;
}

// The one pass of RawDocument::Parse: the value as ParseShape builds it,
// and the members of a top-level object as written. False for every text
// that ParseShape refuses, which then words the error.
class ShapeReader {
 public:
  ShapeReader(std::string_view text, nlohmann::json& value, std::vector<RawObject::Member>& members)
      : text_(text), reader_(text), value_(value), members_(members) {}

  // Whether the document ended at a NUL byte, after which ParseShape reads
  // on (for its nesting).
  bool endedAtNul() const { return endedAtNul_; }

  bool Read() {
    using Event = Reader::Event;
    std::vector<nlohmann::json*> open;
    nlohmann::json* slot = &value_;
    // The value of the top-level member being read, once there is one, and
    // per container open inside it whether it has an item yet.
    std::string* raw = nullptr;
    std::vector<bool> items;
    auto item = [&](std::string_view token) {
      if (!items.empty()) {
        if (items.back()) *raw += ',';
        items.back() = true;
      }
      *raw += token;
    };
    std::size_t left = kMaxValues;
    for (;;) {
      const Event e = reader_.Next();
      const Token& t = reader_.token();
      switch (e) {
        case Event::kError:
          return false;
        case Event::kEnd:
          endedAtNul_ = reader_.token().kind != TokenKind::kEnd;
          return true;
        case Event::kKey: {
          std::string key;
          if (!AppendString(t, key)) return false;
          if (open.size() == 1) {
            members_.push_back({key, std::string(t.text), {}});
            raw = &members_.back().rawValue;
          } else if (raw) {
            item(t.text);
            *raw += ':';
          }
          slot = &open.back()->get_ref<nlohmann::json::object_t&>()[std::move(key)];
          continue;
        }
        case Event::kEndObject:
        case Event::kEndArray:
          open.pop_back();
          if (raw && !open.empty()) {
            items.pop_back();
            *raw += t.text;
          }
          continue;
        default:
          break;
      }
      if (!open.empty() && open.back()->is_array()) {
        slot = &open.back()->get_ref<nlohmann::json::array_t&>().emplace_back();
      }
      if (left-- == 0) return false;
      if (raw) {
        // A member's value in an object follows its key and colon.
        if (open.back()->is_array()) {
          item(t.text);
        } else {
          *raw += t.text;
        }
      }
      if (e == Event::kBeginObject || e == Event::kBeginArray) {
        if (reader_.depth() > static_cast<std::size_t>(kMaxDepth)) return false;
        *slot = e == Event::kBeginObject ? nlohmann::json::object() : nlohmann::json::array();
        open.push_back(slot);
        if (raw) items.push_back(false);
        continue;
      }
      if (!Scalar(t, *slot)) return false;
    }
  }

 private:
  bool Scalar(const Token& t, nlohmann::json& out) {
    switch (t.kind) {
      case TokenKind::kString: {
        std::string s;
        if (!AppendString(t, s)) return false;
        out = std::move(s);
        return true;
      }
      case TokenKind::kTrue:
      case TokenKind::kFalse:
        out = t.kind == TokenKind::kTrue;
        return true;
      case TokenKind::kNull:
        out = nullptr;
        return true;
      default:
        if (ReadNumberValue(t, out)) return true;
        if (!Overflows(text_, t)) return false;
        out = 0u;
        return true;
    }
  }

  std::string_view text_;
  Reader reader_;
  bool endedAtNul_ = false;
  nlohmann::json& value_;
  std::vector<RawObject::Member>& members_;
};

}  // namespace

Result<nlohmann::json> ParseShape(std::string_view text) {
  // Each number token that overflows a double becomes "0" padded with
  // spaces to the same length, so that the positions in error texts stay
  // those of the original.
  std::string copy(text);
  Tokenizer tokens(text);
  for (Token t = tokens.Next(); t.kind != TokenKind::kEnd; t = tokens.Next()) {
    if (t.kind == TokenKind::kNumber && Overflows(text, t)) {
      copy.replace(t.offset, t.text.size(), "0" + std::string(t.text.size() - 1, ' '));
    }
  }
  return json::ParseStrict(copy);
}

Result<RawDocument> RawDocument::Parse(std::string_view text) {
  auto value = std::make_shared<nlohmann::json>();
  RawDocument doc;
  ShapeReader reader(text, *value, doc.object_.members_);
  const bool read = reader.Read();
  if (!read) Release(*value);
  if (!read || reader.endedAtNul()) {
    Result<nlohmann::json> shape = ParseShape(text);
    if (!shape) return Fail(shape.error());
    // The reader takes every text that ParseShape takes.
    if (!read) return Fail(NewError("invalid JSON: the document could not be read"));
  }
  doc.value_ = std::move(value);
  return doc;
}

Result<RawObject> RawDocument::Object() const {
  if (!value_->is_object()) return Fail(NewError("JSON " + KindName(*value_) + " is not an object"));
  return object_;
}

Result<RawObject> RawObject::Parse(std::string_view text) {
  Result<RawDocument> doc = RawDocument::Parse(text);
  if (!doc) return Fail(doc.error());
  return doc->Object();
}

// Gives the decoded key of the first member that repeats an earlier one: for keys a, b, b, a that
// is b.
std::optional<std::string> RawObject::RepeatedKey() const {
  std::set<std::string_view> seen;
  for (const Member& m : members_) {
    if (!seen.insert(m.key).second) return m.key;
  }
  return std::nullopt;
}

void RawObject::SetString(std::string_view key, std::string_view value) {
  // Written as every other request body is (a name from the command line
  // may not be UTF-8: invalid bytes become \ufffd).
  std::string quoted = QuoteString(value);
  bool found = false;
  std::erase_if(members_, [&](Member& m) {
    if (m.key != key) return false;
    if (found) return true;
    found = true;
    m.rawValue = quoted;
    return false;
  });
  if (!found) members_.push_back({std::string(key), QuoteString(key), quoted});
}

// No white space needs removing here, because Scanner::value dropped it from the values when they
// were read.
std::string RawObject::Compact() const {
  std::string out = "{";
  for (size_t i = 0; i < members_.size(); ++i) {
    if (i > 0) out += ',';
    out += members_[i].rawKey + ':' + members_[i].rawValue;
  }
  return out + "}";
}

}  // namespace sdk::common::json
