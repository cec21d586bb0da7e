#pragma once

#include "sdk/common/error.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::common::rest {

// Query parameters or form fields: name to its values in the order given.
// Names are kept in ascending order, which is the order of Encode.
using Values = std::map<std::string, std::vector<std::string>>;

// Escapes a query or form name or value: ASCII letters, digits, '-', '_',
// '.' and '~' stay, a space becomes '+', every other byte becomes %XX
// (upper-case hex).
std::string QueryEscape(std::string_view text);

// Escapes the bytes that may not stand in an HTTP request target as written
// as %XX: control bytes, space, bytes from 0x7F up and " < > \ ^ ` { | }.
// Every other byte, '%' included, stays.
std::string EscapeTarget(std::string_view text);

// The reverse of QueryEscape ('+' gives a space); a malformed escape is an error.
Result<std::string> QueryUnescape(std::string_view text);

// "name=value" pairs joined by '&', names in ascending order, the values of
// one name in the order given, both escaped by QueryEscape.
std::string EncodeValues(const Values& values);

// Parses a query: pairs separated by '&'; a pair without '=' has the empty
// value; empty pairs, pairs holding ';' and pairs with a malformed escape
// are skipped.
Values ParseQuery(std::string_view query);

// The parts of an absolute or relative URL, as written (nothing unescaped).
struct URL {
  std::string Scheme;         // without "://", in small letters whatever the case written
  bool HasAuthority = false;  // "//" after the scheme
  std::string Authority;      // user information, host and port, as written
  std::string Host;           // host and port, without user information
  std::string Path;           // as written, possibly empty
  std::string RawQuery;       // without '?'
  bool ForceQuery = false;    // a '?' with nothing after it
  std::string Fragment;       // without '#'
  bool HasFragment = false;

  // Path and query as sent on the request line ("/" for an empty path).
  std::string RequestURI() const;
  // The URL's text again.
  std::string String() const;
};

// The path made absolute and cleaned lexically: "/" in front when missing,
// runs of "/" as one, "." segments removed, ".." removing the segment before
// it (never above the root), no trailing "/" except for the root itself. The
// whole text is cleaned, a query part included. An empty path gives "/".
std::string cleanPath(std::string_view path);

// Parses a URL. A control character or a space anywhere, a malformed
// percent escape in the host, a host opening '[' without closing it, or a scheme that is not a valid scheme
// name is an error whose text starts with `parse "<url>": `.
Result<URL> ParseURL(std::string_view raw);

// "scheme://host:port" in small letters, the port written out (80 for
// http, 443 for https when the URL leaves it out), user information left
// out: two URLs with the same origin reach the same server the same way.
std::string Origin(const URL& u);

// The reference resolved against the base, as a browser resolves a link: an
// absolute reference replaces the base, a path or query is taken relative to
// it, dot segments are removed and the fragment is dropped. A reference that
// does not parse, or whose path holds a malformed percent escape, is an error.
Result<URL> ResolveReference(const URL& base, std::string_view reference);

}  // namespace sdk::common::rest
