#include "sdk/common/rest/url.h"

namespace sdk::common::rest {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Error ParseError(std::string_view raw, std::string_view why) {
  return NewError("parse \"" + std::string(raw) + "\": " + std::string(why));
}

bool ValidScheme(std::string_view s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = s[i];
    bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    if (letter) continue;
    if (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) continue;
    return false;
  }
  return true;
}

}  // namespace

std::string QueryEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (Unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

Result<std::string> QueryUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      int hi = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
      int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        return Fail(NewError("invalid URL escape \"" + std::string(text.substr(i, 3)) + "\""));
      }
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string EncodeValues(const Values& values) {
  std::string out;
  for (const auto& [name, list] : values) {
    std::string key = QueryEscape(name);
    for (const std::string& v : list) {
      if (!out.empty()) out.push_back('&');
      out += key;
      out.push_back('=');
      out += QueryEscape(v);
    }
  }
  return out;
}

Values ParseQuery(std::string_view query) {
  Values out;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    size_t eq = pair.find('=');
    std::string_view k = pair.substr(0, eq);
    std::string_view v = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    Result<std::string> key = QueryUnescape(k);
    if (!key) continue;
    Result<std::string> value = QueryUnescape(v);
    if (!value) continue;
    out[*key].push_back(*value);
  }
  return out;
}

std::string URL::RequestURI() const {
  std::string uri = Path.empty() ? "/" : Path;
  if (!RawQuery.empty() || ForceQuery) uri += "?" + RawQuery;
  return uri;
}

std::string URL::String() const {
  std::string out;
  if (!Scheme.empty()) out += Scheme + ":";
  if (HasAuthority) out += "//" + Authority;
  out += Path;
  if (!RawQuery.empty() || ForceQuery) out += "?" + RawQuery;
  if (HasFragment) out += "#" + Fragment;
  return out;
}

Result<URL> ParseURL(std::string_view raw) {
  for (unsigned char c : raw) {
    if (c < 0x20 || c == 0x7f) return Fail(ParseError(raw, "invalid control character in URL"));
  }
  URL u;
  std::string_view rest = raw;
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    u.Fragment = std::string(rest.substr(hash + 1));
    u.HasFragment = true;
    rest = rest.substr(0, hash);
  }
  // A scheme is letters, digits, '+', '-' and '.' before the first ':',
  // starting with a letter; anything else before a ':' makes it a path.
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == ':') {
      if (i == 0) return Fail(ParseError(raw, "missing protocol scheme"));
      if (ValidScheme(rest.substr(0, i))) {
        u.Scheme = std::string(rest.substr(0, i));
        rest = rest.substr(i + 1);
      }
      break;
    }
    if (c == '/' || c == '?') break;
  }
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    u.RawQuery = std::string(rest.substr(q + 1));
    u.ForceQuery = u.RawQuery.empty();
    rest = rest.substr(0, q);
  }
  if (rest.starts_with("//")) {
    rest = rest.substr(2);
    size_t slash = rest.find('/');
    u.HasAuthority = true;
    u.Authority = std::string(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    size_t at = u.Authority.rfind('@');
    u.Host = at == std::string::npos ? u.Authority : u.Authority.substr(at + 1);
    for (size_t i = 0; i < u.Host.size(); ++i) {
      char c = u.Host[i];
      if (c == ' ') return Fail(ParseError(raw, "invalid character \" \" in host name"));
      if (c == '%' &&
          (i + 2 >= u.Host.size() || HexValue(u.Host[i + 1]) < 0 || HexValue(u.Host[i + 2]) < 0)) {
        return Fail(ParseError(raw, "invalid URL escape \"" + u.Host.substr(i, 3) + "\""));
      }
    }
  }
  u.Path = std::string(rest);
  return u;
}

}  // namespace sdk::common::rest
