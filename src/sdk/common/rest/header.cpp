/*
 * Stores header values under canonical names, so that lookups ignore letter case. Reads go through
 * Values, which never adds an entry; Add and Set create one when the name is new.
 */
#include "sdk/common/rest/header.h"

#include "sdk/common/strings/strings.h"

namespace sdk::common::rest {
namespace {

bool IsTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 maps capitals onto small letters (0x41 to 0x61), so one range test covers
  // both cases.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

// Gives Values an object that outlives the call, so it can return a reference even for a name that
// is not stored.
const std::vector<std::string>& NoValues() {
  static const std::vector<std::string> none;
  return none;
}

}  // namespace

std::string CanonicalHeaderKey(std::string_view name) {
  for (unsigned char c : strings::Bytes(name)) {
    // Such a name keeps its spelling, so lookups of it are case-sensitive.
    if (!IsTokenChar(c)) return std::string(name);
  }
  std::string out(name);
  bool upper = true;
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!upper && c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    // A hyphen makes the next letter a capital: "x-request-ID" becomes "X-Request-Id".
    upper = c == '-';
  }
  return out;
}

void Header::Add(std::string_view name, std::string value) {
  values_[CanonicalHeaderKey(name)].push_back(std::move(value));
}

void Header::Set(std::string_view name, std::string value) {
  std::vector<std::string>& v = values_[CanonicalHeaderKey(name)];
  v.clear();
  v.push_back(std::move(value));
}

std::string Header::Get(std::string_view name) const {
  const std::vector<std::string>& v = Values(name);
  // An empty string may also be a stored value; Has tells the two apart.
  return v.empty() ? std::string() : v.front();
}

const std::vector<std::string>& Header::Values(std::string_view name) const {
  auto it = values_.find(CanonicalHeaderKey(name));
  return it == values_.end() ? NoValues() : it->second;
}

bool Header::Has(std::string_view name) const { return !Values(name).empty(); }

void Header::Del(std::string_view name) { values_.erase(CanonicalHeaderKey(name)); }

}  // namespace sdk::common::rest
