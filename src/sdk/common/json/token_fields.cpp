#include "sdk/common/json/token_fields.h"

#include "sdk/common/strings/strings.h"

#include <algorithm>
#include <cstring>

namespace sdk::common::json {

namespace {

// Deeper files go the document way, which keeps what lies beyond its own
// limit as written.
constexpr std::size_t kPlainDepth = 64;
constexpr std::size_t kPlainDigits = 18;

// A key or value that the document way reads as written, without repair
// and without a number it could round.
bool Plain(const Token& t) {
  switch (t.kind) {
    case TokenKind::kString:
      return t.wellFormed && t.utf8 && !t.surrogates;
    case TokenKind::kNumber: {
      if (!t.integer) return false;
      std::size_t digits = t.text.size() - (t.text.front() == '-' ? 1 : 0);
      return digits <= kPlainDigits;
    }
    default:
      return true;
  }
}

}  // namespace

bool ReadPlainObject(std::string_view text, std::vector<PlainMember>& members) {
  members.clear();
  if (text.starts_with("\xEF\xBB\xBF") || std::memchr(text.data(), 0, text.size())) return false;
  Reader reader(text);
  if (reader.Next() != Reader::Event::kBeginObject) return false;
  std::size_t start = 0;  // of the current member's container value
  for (;;) {
    const Reader::Event e = reader.Next();
    const Token& t = reader.token();
    switch (e) {
      case Reader::Event::kKey:
        if (!Plain(t)) return false;
        if (reader.depth() == 1) {
          members.emplace_back();
          if (!AppendString(t, members.back().key)) return false;
        }
        break;
      case Reader::Event::kValue:
        if (!Plain(t)) return false;
        if (reader.depth() == 1) {
          members.back().first = t;
          members.back().text = t.text;
        }
        break;
      case Reader::Event::kBeginObject:
      case Reader::Event::kBeginArray:
        if (reader.depth() > kPlainDepth) return false;
        if (reader.depth() == 2) {
          members.back().first = t;
          start = t.offset;
        }
        break;
      case Reader::Event::kEndObject:
      case Reader::Event::kEndArray:
        if (reader.depth() == 1) members.back().text = text.substr(start, t.end() - start);
        break;
      case Reader::Event::kEnd: {
        std::vector<std::string_view> keys;
        keys.reserve(members.size());
        for (const PlainMember& m : members) keys.push_back(m.key);
        std::sort(keys.begin(), keys.end());
        return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
      }
      case Reader::Event::kError:
        return false;
    }
  }
}

const PlainMember* FindPlainMember(const std::vector<PlainMember>& members, std::string_view key) {
  const PlainMember* folded = nullptr;
  for (const PlainMember& m : members) {
    if (m.key == key) return &m;
    if (strings::EqualFold(m.key, key) && (!folded || m.key < folded->key)) folded = &m;
  }
  return folded;
}

}  // namespace sdk::common::json
