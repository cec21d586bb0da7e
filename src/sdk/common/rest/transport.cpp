/*
 * Makes the transport's decisions that need only strings and numbers: which proxy a URL uses,
 * whether a request may be sent, repeated or redirected, and how errors read. Proxy exceptions go
 * from NoProxyMatches through the list's entries to a byte comparison of addresses or a suffix
 * comparison of names. AnswerReader builds a response from header lines and body bytes and counts
 * both against one limit; once it returns false the transfer must stop. The functions at the end
 * turn seconds into bounded durations and hold the shared default transport.
 */
#include "sdk/common/rest/transport.h"

#include "sdk/common/env/env.h"
#include "sdk/common/rest/transport_rules.h"
#include "sdk/common/strings/strings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

namespace sdk::common::rest {
namespace rules {
namespace {

// Appends the bytes of a dotted IPv4 address; false when it is not one.
bool AppendIPv4(std::string_view text, std::vector<unsigned char>& out) {
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (text.empty() || text.front() != '.') return false;
      text.remove_prefix(1);
    }
    unsigned byte = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), byte);
    if (ec != std::errc() || end == text.data() || byte > 255) return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    out.push_back(static_cast<unsigned char>(byte));
  }
  return text.empty();
}

// Appends the bytes of colon-separated groups of up to four hex digits, the
// last of which may be a dotted IPv4 address; "" gives nothing.
bool AppendIPv6Groups(std::string_view text, bool v4_tail, std::vector<unsigned char>& out) {
  while (!text.empty()) {
    size_t colon = text.find(':');
    std::string_view group = text.substr(0, colon);
    // Only the end of an address may be dotted, so IPAddress passes v4_tail as false for the part
    // before "::".
    if (colon == std::string_view::npos && v4_tail && group.find('.') != std::string_view::npos)
      return AppendIPv4(group, out);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(group.data(), group.data() + group.size(), value, 16);
    if (group.empty() || group.size() > 4 || ec != std::errc() || end != group.data() + group.size())
      return false;
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value & 0xff));
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
    if (text.empty()) return false;  // a trailing single colon
  }
  return true;
}

bool NoProxyEntryMatches(std::string_view host, std::string_view entry) {
  if (entry.starts_with('[')) {
    // "[v6]" or "[v6]/prefix"
    size_t close = entry.find(']');
    if (close == std::string_view::npos) return false;
    // Strips the brackets and tries again: "[fd00::]/8" becomes "fd00::/8".
    return NoProxyEntryMatches(
        host, std::string(entry.substr(1, close - 1)) + std::string(entry.substr(close + 1)));
  }
  // An address matches only entries that are addresses of the same length, never by text: "0.0.1"
  // does not cover 10.0.0.1.
  if (std::optional<std::vector<unsigned char>> address = IPAddress(host)) {
    size_t slash = entry.find('/');
    std::optional<std::vector<unsigned char>> network = IPAddress(entry.substr(0, slash));
    if (!network || network->size() != address->size()) return false;
    size_t bits = address->size() * 8;
    if (slash != std::string_view::npos) {
      std::string_view prefix = entry.substr(slash + 1);
      auto [end, ec] = std::from_chars(prefix.data(), prefix.data() + prefix.size(), bits);
      if (ec != std::errc() || end != prefix.data() + prefix.size() || bits > address->size() * 8)
        return false;
    }
    for (size_t i = 0; i < address->size() && bits > 0; ++i) {
      const unsigned mask = bits >= 8 ? 0xffu : (0xffu << (8 - bits)) & 0xffu;
      if (((*address)[i] & mask) != ((*network)[i] & mask)) return false;
      bits = bits >= 8 ? bits - 8 : 0;
    }
    return true;
  }
  if (entry.starts_with('.')) entry.remove_prefix(1);
  if (entry.empty()) return false;
  if (strings::EqualFold(host, entry)) return true;
  // The dot before the suffix keeps labels whole: "example.com" covers "a.example.com" but not
  // "notexample.com".
  return host.size() > entry.size() && host[host.size() - entry.size() - 1] == '.' &&
         strings::EqualFold(host.substr(host.size() - entry.size()), entry);
}

}  // namespace

std::string FirstEnv(const char* a, const char* b) {
  std::string v = env::Get(a);
  return v.empty() ? env::Get(b) : v;
}

// "[::1]:8080" gives "::1" and "example.com:80" gives "example.com". An IPv6 address must be in
// brackets, or its last group would be cut off as a port.
std::string HostWithoutPort(const std::string& host) {
  if (host.starts_with('[')) {
    size_t close = host.find(']');
    return host.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return host.substr(0, host.rfind(':'));
}

bool IsLoopback(const std::string& host) {
  return host == "localhost" || host.ends_with(".localhost") || host == "::1" || host.starts_with("127.");
}

std::optional<std::vector<unsigned char>> IPAddress(std::string_view text) {
  std::vector<unsigned char> out;
  if (text.find(':') == std::string_view::npos) {
    if (!AppendIPv4(text, out)) return std::nullopt;
    return out;
  }
  size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    if (!AppendIPv6Groups(text, true, out) || out.size() != 16) return std::nullopt;
    return out;
  }
  std::vector<unsigned char> tail;
  // A second "::" would leave the length of each gap open. Searching from gap + 1 refuses ":::"
  // too, and the limit of 14 bytes makes the gap stand for at least one group.
  if (text.find("::", gap + 1) != std::string_view::npos ||
      !AppendIPv6Groups(text.substr(0, gap), false, out) ||
      !AppendIPv6Groups(text.substr(gap + 2), true, tail) || out.size() + tail.size() > 14) {
    return std::nullopt;
  }
  // Zeros fill the gap up to where the tail starts: "fe80::1" gives fe 80, twelve zeros, 00 01.
  out.resize(16 - tail.size());
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

std::string NoProxy() { return FirstEnv("NO_PROXY", "no_proxy"); }

bool NoProxyMatches(std::string_view host, std::string_view no_proxy) {
  if (strings::TrimSpace(no_proxy) == "*") return true;
  if (host.ends_with('.')) host.remove_suffix(1);
  size_t at = 0;
  while (at < no_proxy.size()) {
    size_t end = no_proxy.find_first_of(", \t", at);
    if (end == std::string_view::npos) end = no_proxy.size();
    // Between two separators, as in "a.com, b.com", end equals at and the empty entry is skipped.
    if (end > at && NoProxyEntryMatches(host, no_proxy.substr(at, end - at))) return true;
    at = end + 1;
  }
  return false;
}

std::string ProxyFor(const URL& u) {
  const std::string host = HostWithoutPort(u.Host);
  // An empty result means a direct connection. These exceptions are tested before the proxy
  // variables of either scheme.
  if (IsLoopback(host) || NoProxyMatches(host, NoProxy())) return "";
  if (u.Scheme == "https") return FirstEnv("HTTPS_PROXY", "https_proxy");
  // HTTP_PROXY is not trusted in a CGI process, where a client could set it.
  if (!env::Get("REQUEST_METHOD").empty()) return env::Get("http_proxy");
  return FirstEnv("HTTP_PROXY", "http_proxy");
}

std::string TitleCase(std::string_view method) {
  std::string out(method);
  for (size_t i = 0; i < out.size(); ++i) {
    char& c = out[i];
    if (i == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (i > 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string SizeText(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

// POST, PUT and PATCH count even when the body is empty, so KeepsToOrigin holds them to their
// origin too.
bool HasBody(const HTTPRequest& request) {
  const std::string& m = request.Method;
  return !request.Body.empty() || m == "POST" || m == "PUT" || m == "PATCH";
}

bool Idempotent(std::string_view method) {
  return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" ||
         method == "OPTIONS" || method == "TRACE";
}

bool KeepsToOrigin(const HTTPRequest& request) {
  return HasBody(request) || std::ranges::any_of(kCredentialHeaders, [&](const char* name) {
           return !request.Header.Get(name).empty();
         });
}

Error Validate(const HTTPRequest& request) {
  const URL& u = request.URL;
  if (u.Scheme != "http" && u.Scheme != "https") {
    return NewError("unsupported protocol scheme \"" + u.Scheme + "\"");
  }
  if (u.Host.empty()) return NewError("http: no Host in request URL");
  // A line break would start another header line; a NUL would end the
  // line early in a system library that takes C strings.
  constexpr std::string_view kNameStops(" :\t\r\n\0", 6);
  // The length is given because a view made from the bare literal would end before its NUL.
  // Values, unlike names, may hold spaces, tabs and colons.
  constexpr std::string_view kValueStops("\r\n\0", 3);
  for (const auto& [name, values] : request.Header) {
    if (name.empty() || name.find_first_of(kNameStops) != std::string::npos) {
      return NewError("net/http: invalid header field name \"" + name + "\"");
    }
    for (const std::string& v : values) {
      if (v.find_first_of(kValueStops) != std::string::npos) {
        return NewError("net/http: invalid header field value for \"" + name + "\"");
      }
    }
  }
  return nullptr;
}

Error RequestError(const HTTPRequest& request, std::string_view why) {
  return NewError(TitleCase(request.Method) + " \"" + request.URL.String() + "\": " + std::string(why));
}

std::string TooLargeReason(std::size_t limit) {
  return "the answer is larger than " + SizeText(limit) + ", the most one answer may bring; giving up";
}

std::string OtherOriginReason(std::string_view target) {
  return "the answer redirects to " + std::string(target) +
         ", another origin, where this request's body and credentials are not sent";
}

std::string StallReason(std::int64_t seconds) {
  return "the server sent nothing for " + std::to_string(seconds) +
         " seconds (less than 1 byte per second); giving up";
}

bool AnswerReader::HeaderLine(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    // A new answer (after an interim answer or a redirect) replaces the last one.
    response_ = HTTPResponse{};
    // Each answer is counted afresh, so the headers of an interim answer or a redirect do not use
    // up the limit of the final one.
    header_bytes_ = 0;
    size_t sp = line.find(' ');
    response_.Proto = strings::TrimProtocolSpace(line.substr(0, sp));
    if (sp != std::string_view::npos) {
      std::string status(strings::TrimProtocolSpace(line.substr(sp + 1)));
      response_.Status = status;
      response_.StatusCode = std::atoi(status.c_str());
    }
    return true;
  }
  header_bytes_ += line.size();
  // Past this check header_bytes_ is at most limit_, so the subtraction limit_ - header_bytes_
  // below and in BodyBytes cannot wrap.
  if (header_bytes_ > limit_) return Refuse();
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return true;
  std::string name(strings::TrimProtocolSpace(line.substr(0, colon)));
  std::string value(strings::TrimProtocolSpace(line.substr(colon + 1)));
  std::string canonical = CanonicalHeaderKey(name);
  // Kept as a flag and not as a header, since the body is stored with the transfer coding removed.
  if (canonical == "Transfer-Encoding") {
    if (value.find("chunked") != std::string::npos) response_.Chunked = true;
    return true;
  }
  if (canonical == "Content-Length") {
    // Announced sizes are checked before a byte of the body arrives, and
    // room for the body is made once instead of growing it step by step.
    unsigned long long announced = std::strtoull(value.c_str(), nullptr, 10);
    // A number too large for the type becomes its maximum and is refused as well; text that is no
    // number counts as 0.
    if (announced > limit_ - header_bytes_) return Refuse();
    if (response_.Body.capacity() < announced) response_.Body.reserve(announced);
  }
  response_.Header.Add(name, std::move(value));
  return true;
}

bool AnswerReader::BodyBytes(std::string_view bytes) {
  const size_t room = limit_ - header_bytes_;
  // Header lines arriving after body bytes, as trailers do, shrink the room, so the first test
  // keeps the subtraction from wrapping. With a limit of 100, 30 header bytes and 60 body bytes,
  // 10 more fit and 11 are refused.
  if (response_.Body.size() > room || bytes.size() > room - response_.Body.size()) return Refuse();
  response_.Body.append(bytes);
  return true;
}

// Drops the partial body. The false result passes through HeaderLine or BodyBytes to their caller,
// and too_large_ records the reason.
bool AnswerReader::Refuse() {
  too_large_ = true;
  response_.Body = std::string();
  return false;
}

}  // namespace rules

std::chrono::seconds DefaultLowSpeedTime() {
  const std::string text = env::Get("SKYLOFT_HTTP_STALL_SECONDS");
  std::int64_t seconds = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text must be a number of at least 1: "0", "30s" and a value too large for 64 bits
  // all give 60.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || seconds < 1)
    return std::chrono::seconds(60);
  return std::chrono::seconds(std::min(seconds, rules::kMaxTimeoutSeconds));
}

std::chrono::milliseconds TimeLimit(std::int64_t seconds) {
  if (seconds <= 0) return std::chrono::milliseconds(0);
  // Capped before the conversion to milliseconds, which multiplies by 1000 and could overflow.
  return std::chrono::seconds(std::min(seconds, rules::kMaxTimeoutSeconds));
}

std::shared_ptr<Transport> DefaultTransport() {
  // Initialized once, even when threads race. The stall window is read from the environment at
  // that moment, so later changes to the variable do not affect this transport.
  static const std::shared_ptr<Transport> transport = NewHTTPTransport();
  return transport;
}

}  // namespace sdk::common::rest
