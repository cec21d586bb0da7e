/*
 * Splits URL text into the parts of a URL value, puts them back together, and escapes or unescapes
 * text for queries and request targets. ParseURL cuts views off the raw text in a fixed order
 * (fragment, scheme, query, authority, path) and unescapes nothing, so String can write the parts
 * back as they stood, apart from the scheme's letter case. ResolveReference parses a reference
 * with ParseURL and fills its gaps from the base. It shares the dot-segment helpers with
 * cleanPath, which differs in dropping empty segments. The functions keep no state between calls.
 */
#include "sdk/common/rest/url.h"

#include "sdk/common/strings/strings.h"

#include <vector>

namespace sdk::common::rest {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Taking the byte unsigned keeps both table indexes within 0 to 15, also for bytes from 0x80 up:
// 0xE9 gives 14 and 9, so "%E9".
void AppendEscaped(std::string& out, unsigned char c) {
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 15]);
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// The -1 for a non-digit lets callers test a digit and take its value in one call.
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
    const auto c = static_cast<unsigned char>(s[i]);
    // Setting bit 0x20 folds capitals onto small letters, and no byte that isn't a letter lands
    // between 'a' and 'z' this way.
    bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    if (letter) continue;
    if (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) continue;
    return false;
  }
  return true;
}

// The segments of a slash-separated path after "." segments are dropped and
// each ".." has removed the segment before it (never above the first).
// Empty segments (from "//", a leading or a trailing "/") are kept only when
// `keepEmpty` is set.
std::vector<std::string_view> RemoveDotSegments(std::string_view path, bool keepEmpty) {
  // The segments are views into `path`, so its text must outlive the returned vector.
  std::vector<std::string_view> segments;
  size_t pos = 0;
  // The test is `<=` so that a path ending in "/" still yields its last, empty segment: "/a/"
  // splits into "", "a" and "".
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view segment = path.substr(pos, slash - pos);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (segment != "." && (keepEmpty || !segment.empty())) {
      segments.push_back(segment);
    }
    pos = slash + 1;
  }
  return segments;
}

// Each segment gets a slash in front, so the result is absolute unless the list is empty, which
// gives "".
std::string JoinSegments(const std::vector<std::string_view>& segments) {
  std::string out;
  for (std::string_view segment : segments) {
    out += '/';
    out += segment;
  }
  return out;
}

// The path of a reference merged with the base path (RFC 3986, 5.2.3 and
// 5.2.4): a relative reference replaces the base's last segment, then dot
// segments are removed; empty segments stay, and a path ending in "." or
// ".." keeps its trailing "/".
std::string ResolvePath(std::string_view base, std::string_view ref) {
  std::string full;
  if (ref.empty()) {
    full = base;
  } else if (ref.front() != '/') {
    size_t i = base.rfind('/');
    // Everything up to and including the base's last slash stays: base "/a/b" with "c" gives
    // "/a/c". A base without a slash contributes nothing.
    full = std::string(i == std::string_view::npos ? std::string_view() : base.substr(0, i + 1));
    full += ref;
  } else {
    full = ref;
  }
  if (full.empty()) return "";
  // Taken before the dot segments go, since afterwards nothing shows that the path ended in one.
  // Without a slash, rfind's npos plus 1 wraps to 0 and the whole path is the last segment.
  std::string_view last = std::string_view(full).substr(full.rfind('/') + 1);
  // For "/a/b/..", the segments "" and "a" remain and join to "//a"; the next steps add the
  // trailing slash and take off the doubled one, leaving "/a/".
  std::string out = JoinSegments(RemoveDotSegments(full, true));
  if (out.empty() || last == "." || last == "..") out += '/';
  // A path that started with "/" has its first, empty segment doubled the slash.
  if (out.size() > 1 && out[1] == '/') out.erase(0, 1);
  return out;
}

}  // namespace

std::string QueryEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : strings::Bytes(text)) {
    if (Unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

std::string EscapeTarget(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : strings::Bytes(text)) {
    // '%' passes through, so escapes already in the text aren't escaped twice: "a b%20c" becomes
    // "a%20b%20c".
    if (c <= 0x20 || c >= 0x7f ||
        std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos) {
      AppendEscaped(out, c);
    } else {
      out.push_back(static_cast<char>(c));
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
      // Both digits must lie inside the text; an escape cut short at the end, such as "%4", counts
      // as malformed.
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
      // After the first pair `out` holds at least "=", so the separator is right even for an empty
      // name and value. A name with an empty list writes nothing.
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
    // Pairs and names are split before unescaping, so "%26" or "%3D" inside a value can't act as a
    // separator. Only the first '=' splits: "a=b=c" gives "a" the value "b=c".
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
  for (unsigned char c : strings::Bytes(raw)) {
    if (c < 0x20 || c == 0x7f) return Fail(ParseError(raw, "invalid control character in URL"));
  }
  URL u;
  std::string_view rest = raw;
  // The fragment goes first because it may itself hold '?', ':' or '/': "a#b?c" has the fragment
  // "b?c" and no query.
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
        u.Scheme = strings::ToLower(rest.substr(0, i));
        rest = rest.substr(i + 1);
      }
      break;
    }
    // A ':' after the first '/' or '?' belongs to the path or query, so "/x?t=1:2" has no scheme.
    if (c == '/' || c == '?') break;
  }
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    u.RawQuery = std::string(rest.substr(q + 1));
    // Remembers a bare '?', which an empty RawQuery alone couldn't tell from no query at all.
    u.ForceQuery = u.RawQuery.empty();
    rest = rest.substr(0, q);
  }
  if (rest.starts_with("//")) {
    rest = rest.substr(2);
    size_t slash = rest.find('/');
    u.HasAuthority = true;
    u.Authority = std::string(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    // The last '@' ends the user information, so an earlier one stays part of it.
    size_t at = u.Authority.rfind('@');
    u.Host = at == std::string::npos ? u.Authority : u.Authority.substr(at + 1);
    if (u.Host.starts_with('[') && u.Host.find(']') == std::string::npos)
      return Fail(ParseError(raw, "missing ']' in host"));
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

std::string cleanPath(std::string_view path) {
  std::string out = JoinSegments(RemoveDotSegments(path, false));
  return out.empty() ? "/" : out;
}

std::string Origin(const URL& u) {
  std::string host = strings::ToLower(u.Host);
  std::string port;
  // The port follows the last ':' that is not inside an IPv6 address's brackets.
  if (size_t colon = host.rfind(':');
      colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    port = host.substr(colon + 1);
    host.resize(colon);
  }
  if (port.empty()) port = u.Scheme == "https" ? "443" : u.Scheme == "http" ? "80" : "";
  return u.Scheme + "://" + host + ":" + port;
}

Result<URL> ResolveReference(const URL& base, std::string_view reference) {
  Result<URL> r = ParseURL(reference);
  if (!r) return r;
  URL out = std::move(*r);
  // A reference comes from an answer, not from this program: its path must
  // hold well-formed escapes only.
  for (size_t i = 0; i < out.Path.size(); ++i) {
    if (out.Path[i] == '%' &&
        (i + 2 >= out.Path.size() || HexValue(out.Path[i + 1]) < 0 || HexValue(out.Path[i + 2]) < 0)) {
      return Fail(ParseError(reference, "invalid URL escape \"" + out.Path.substr(i, 3) + "\""));
    }
  }
  out.Fragment.clear();
  out.HasFragment = false;
  // A reference such as "//other/x" borrows only the base's scheme. The base's path and query play
  // no part, and the empty second argument makes ResolvePath just remove dot segments.
  if (!out.Scheme.empty() || out.HasAuthority) {
    if (out.Scheme.empty()) out.Scheme = base.Scheme;
    out.Path = ResolvePath(out.Path, "");
    return out;
  }
  out.Scheme = base.Scheme;
  // Only a reference without path and query inherits the base's query; "?" alone counts as a query
  // and replaces it. This must run before out.Path is overwritten below.
  if (out.Path.empty() && !out.ForceQuery && out.RawQuery.empty()) {
    out.RawQuery = base.RawQuery;
    out.ForceQuery = base.ForceQuery;
  }
  out.HasAuthority = base.HasAuthority;
  out.Authority = base.Authority;
  out.Host = base.Host;
  out.Path = ResolvePath(base.Path, out.Path);
  return out;
}

}  // namespace sdk::common::rest
