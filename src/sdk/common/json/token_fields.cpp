#include "sdk/common/json/token_fields.h"

#include "sdk/common/strings/strings.h"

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

bool KeysDistinct(const std::vector<PlainMember>& members) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    for (std::size_t j = i + 1; j < members.size(); ++j) {
      if (members[i].key == members[j].key) return false;
    }
  }
  return true;
}

}  // namespace

bool ReadPlainDocument(std::string_view text, PlainDocument& doc) {
  doc.objects.clear();
  doc.arrays.clear();
  if (text.starts_with("\xEF\xBB\xBF") || std::memchr(text.data(), 0, text.size())) return false;
  Reader reader(text);
  if (reader.Next() != Reader::Event::kBeginObject) return false;
  // The open containers: whether each is an object, and its index.
  struct Open {
    bool object;
    std::size_t index;
  };
  std::vector<Open> open;
  // Room for what a configuration file holds, without growing.
  open.reserve(8);
  doc.objects.reserve(16);
  doc.arrays.reserve(4);
  doc.objects.emplace_back();
  open.push_back({true, 0});
  // Where a value read now goes: the last member of an object, or a new
  // item of an array.
  auto place = [&doc, &open]() -> PlainValue& {
    const Open& in = open.back();
    if (in.object) return doc.objects[in.index].back().value;
    return doc.arrays[in.index].emplace_back();
  };
  for (;;) {
    const Reader::Event e = reader.Next();
    const Token& t = reader.token();
    switch (e) {
      case Reader::Event::kKey: {
        if (!Plain(t)) return false;
        std::vector<PlainMember>& members = doc.objects[open.back().index];
        if (members.empty()) members.reserve(open.size() == 1 ? 32 : 8);
        PlainMember& m = members.emplace_back();
        if (!token_fields_detail::AssignString(t, m.key)) return false;
        break;
      }
      case Reader::Event::kValue:
        if (!Plain(t)) return false;
        place().first = t;
        break;
      case Reader::Event::kBeginObject:
      case Reader::Event::kBeginArray: {
        if (reader.depth() > kPlainDepth) return false;
        const bool object = e == Reader::Event::kBeginObject;
        const std::size_t index = object ? doc.objects.size() : doc.arrays.size();
        PlainValue& v = place();
        v.first = t;
        v.inner = index;
        if (object) {
          doc.objects.emplace_back();
        } else {
          doc.arrays.emplace_back();
        }
        open.push_back({object, index});
        break;
      }
      case Reader::Event::kEndObject:
        if (!KeysDistinct(doc.objects[open.back().index])) return false;
        open.pop_back();
        break;
      case Reader::Event::kEndArray:
        open.pop_back();
        break;
      case Reader::Event::kEnd:
        return true;
      case Reader::Event::kError:
        return false;
    }
  }
}

const PlainMember* FindPlainMember(const std::vector<PlainMember>& object, std::string_view key,
                                   std::size_t& hint) {
  const std::size_t n = object.size();
  if (hint >= n) hint = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = (hint + k) % n;
    if (object[i].key == key) {
      hint = i + 1;
      return &object[i];
    }
  }
  const PlainMember* folded = nullptr;
  for (const PlainMember& m : object) {
    if (strings::EqualFold(m.key, key) && (!folded || m.key < folded->key)) folded = &m;
  }
  return folded;
}

}  // namespace sdk::common::json
