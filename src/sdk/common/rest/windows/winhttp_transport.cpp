// The HTTP transport over WinHTTP, the system's HTTP client. WinHTTP sends
// and receives; redirects, the answer cap, the proxy choice and the
// verification of server certificates are done here, by the same rules as
// the libcurl transport.
//
// Certificates: WinHTTP is told to let an unknown issuer and a wrong name
// pass, and every request is checked here just before its first byte goes
// out (the SENDING_REQUEST notification): the chain must be trusted by the
// system, or end in a certificate of SSL_CERT_FILE with an untrusted root as
// its only fault, and the certificate must name the host (an IP address is
// matched against the certificate's IP addresses here). A request that fails
// the check is closed in the notification, so nothing of it (headers and
// token included) leaves.
#include "sdk/common/env/env.h"
#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/common/rest/transport.h"
#include "sdk/common/rest/transport_rules.h"
#include "sdk/common/rest/url.h"
#include "sdk/common/rest/windows/tls_probe.h"
#include "sdk/platform/windows/wide.h"

// windows.h first: the others need its types.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>
// clang-format on

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sdk::common::rest {
namespace {

using platform::windows::Narrow;
using platform::windows::Widen;
using Clock = std::chrono::steady_clock;

// Header bytes go to and come from WinHTTP one byte per UTF-16 unit, so
// that what was sent or received is kept byte for byte.
std::wstring HeaderWide(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (char c : bytes) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

std::string HeaderBytes(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (wchar_t c : wide) out.push_back(static_cast<char>(c & 0xff));
  return out;
}

// An internet handle, closed when it goes unless it was closed already.
class Handle {
 public:
  explicit Handle(HINTERNET h = nullptr) : h_(h) {}
  ~Handle() {
    if (h_) ::WinHttpCloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return h_; }
  // The handle was closed elsewhere (by the status callback).
  void Forget() { h_ = nullptr; }

 private:
  HINTERNET h_;
};

// The process's WinHTTP sessions, one for direct connections and one per
// proxy: connections are kept alive and reused by every transport and
// thread. No user agent (a request sends the one it carries). The proxy is
// a session's, since WinHTTP (Wine's at least) takes no proxy per request.
HINTERNET Session(const std::wstring& proxy) {
  static std::mutex mu;
  static std::map<std::wstring, HINTERNET> sessions;  // live until the process ends
  std::lock_guard lock(mu);
  HINTERNET& session = sessions[proxy];
  if (!session) {
    session = proxy.empty() ? ::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                            WINHTTP_NO_PROXY_BYPASS, 0)
                            : ::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.c_str(),
                                            WINHTTP_NO_PROXY_BYPASS, 0);
  }
  return session;
}

// The system's text for a WinHTTP error, or its number.
std::string WinHTTPErrorText(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "could not resolve the host name";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "could not connect to the server";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "the connection was closed or reset";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "the server's answer is not valid HTTP";
    case ERROR_WINHTTP_SECURE_FAILURE:
      return "the TLS connection could not be made";
    default:
      break;
  }
  wchar_t* text = nullptr;
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                             ::GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&text),
                             0, nullptr);
  std::string out;
  if (n && text) out = Narrow(std::wstring_view(text, n));
  if (text) ::LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
    out.pop_back();
  if (out.empty()) out = "WinHTTP error";
  return out + " (error " + std::to_string(code) + ")";
}

// The certificates of SSL_CERT_FILE, trusted beside the system's.
struct ExtraTrust {
  HCERTSTORE store = nullptr;  // null when SSL_CERT_FILE names none
  std::vector<std::string> encoded;
  // Why SSL_CERT_FILE cannot be used; every request that verifies fails with it.
  Error error;
  // Origins whose certificate has passed a check of its own, before any request went there.
  std::mutex checked_mu;
  std::set<std::string> checked;

  bool Has(PCCERT_CONTEXT cert) const {
    std::string_view der(reinterpret_cast<const char*>(cert->pbCertEncoded), cert->cbCertEncoded);
    return std::ranges::find(encoded, der) != encoded.end();
  }
};

// Adds every PEM certificate of the text to the store.
void AddPEMCertificates(std::string_view pem, ExtraTrust& trust) {
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  for (size_t at = pem.find(kBegin); at != std::string_view::npos; at = pem.find(kBegin, at)) {
    size_t body = at + kBegin.size();
    size_t end = pem.find(kEnd, body);
    if (end == std::string_view::npos) break;
    std::string base64(pem.substr(body, end - body));
    at = end + kEnd.size();
    DWORD size = 0;
    if (!::CryptStringToBinaryA(base64.c_str(), static_cast<DWORD>(base64.size()), CRYPT_STRING_BASE64,
                                nullptr, &size, nullptr, nullptr)) {
      continue;
    }
    std::string der(size, '\0');
    if (!::CryptStringToBinaryA(base64.c_str(), static_cast<DWORD>(base64.size()), CRYPT_STRING_BASE64,
                                reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr)) {
      continue;
    }
    der.resize(size);
    if (!trust.store) trust.store = ::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    if (trust.store && ::CertAddEncodedCertificateToStore(
                           trust.store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                           static_cast<DWORD>(der.size()), CERT_STORE_ADD_ALWAYS, nullptr)) {
      trust.encoded.push_back(std::move(der));
    }
  }
}

// Whether the certificate names the address among its IP alternative names.
bool CertificateNamesAddress(PCCERT_CONTEXT cert, const std::vector<unsigned char>& address) {
  PCERT_EXTENSION ext =
      ::CertFindExtension(szOID_SUBJECT_ALT_NAME2, cert->pCertInfo->cExtension, cert->pCertInfo->rgExtension);
  if (!ext) return false;
  CERT_ALT_NAME_INFO* names = nullptr;
  DWORD size = 0;
  if (!::CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, ext->Value.pbData, ext->Value.cbData,
                             CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size)) {
    return false;
  }
  bool found = false;
  for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
    const CERT_ALT_NAME_ENTRY& e = names->rgAltEntry[i];
    found = e.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && e.IPAddress.cbData == address.size() &&
            std::equal(address.begin(), address.end(), e.IPAddress.pbData);
  }
  ::LocalFree(names);
  return found;
}

// Why the server's certificate is refused for `host`; "" when it is accepted.
std::string CheckCertificate(PCCERT_CONTEXT cert, const std::string& host, const ExtraTrust& extra) {
  char server_auth[] = szOID_PKIX_KP_SERVER_AUTH;
  LPSTR usages[] = {server_auth};
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  const bool built =
      ::CertGetCertificateChain(nullptr, cert, nullptr, extra.store, &para, 0, nullptr, &chain);
  std::string why;
  bool extra_root = false;
  if (!built || !chain || chain->cChain == 0) {
    why = "SSL certificate problem: the server's certificate chain could not be built";
  } else if (const DWORD errors = chain->TrustStatus.dwErrorStatus; errors != CERT_TRUST_NO_ERROR) {
    const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
    const PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
    extra_root = errors == CERT_TRUST_IS_UNTRUSTED_ROOT && extra.Has(root);
    if (!extra_root) {
      why = (errors & (CERT_TRUST_IS_NOT_TIME_VALID | CERT_TRUST_CTL_IS_NOT_TIME_VALID))
                ? "SSL certificate problem: certificate has expired or is not yet valid"
            : (errors & CERT_TRUST_IS_NOT_VALID_FOR_USAGE)
                ? "SSL certificate problem: the certificate is not meant for a server"
                : "SSL certificate problem: unable to get local issuer certificate";
    }
  }
  if (why.empty()) {
    const std::optional<std::vector<unsigned char>> address = rules::IPAddress(host);
    const std::wstring wide_host = Widen(host);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // An address is matched below; the system matches names only.
    ssl.fdwChecks = address ? SECURITY_FLAG_IGNORE_CERT_CN_INVALID : 0;
    ssl.pwszServerName = const_cast<wchar_t*>(wide_host.c_str());
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.dwFlags = extra_root ? CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG : 0;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (!::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status)) {
      why = "SSL certificate problem: the certificate could not be checked";
    } else if (status.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH) ||
               (status.dwError == 0 && address && !CertificateNamesAddress(cert, *address))) {
      why = "SSL: no alternative certificate subject name matches target host name '" + host + "'";
    } else if (status.dwError != 0) {
      why = "SSL certificate problem: the certificate is not accepted (error " +
            std::to_string(static_cast<unsigned long>(status.dwError)) + ")";
    }
  }
  if (chain) ::CertFreeCertificateChain(chain);
  return why;
}

// The same for the certificate of the connection a request is about to be sent on.
std::string CheckServerCertificate(HINTERNET request, const std::string& host, const ExtraTrust& extra) {
  PCCERT_CONTEXT cert = nullptr;
  DWORD size = sizeof cert;
  if (!::WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &cert, &size) || !cert) {
    return "SSL certificate problem: the server's certificate could not be read";
  }
  std::string why = CheckCertificate(cert, host, extra);
  ::CertFreeCertificateContext(cert);
  return why;
}

// One request sent once, as the status callback sees it.
struct Attempt {
  // The host whose certificate is checked, and what it is checked against;
  // null when the request is not checked (http, or verification off).
  std::string host;
  const ExtraTrust* verify = nullptr;
  // Why the certificate was refused; the request handle was closed then.
  std::string refused;
  bool closed = false;
  // A connection was opened for it (rather than one kept alive reused).
  bool new_connection = false;
  bool connected = false;
};

void CALLBACK OnStatus(HINTERNET request, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  auto* attempt = reinterpret_cast<Attempt*>(context);
  if (!attempt) return;
  if (status == WINHTTP_CALLBACK_STATUS_CONNECTING_TO_SERVER) attempt->new_connection = true;
  if (status == WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER) attempt->connected = true;
  if (status != WINHTTP_CALLBACK_STATUS_SENDING_REQUEST || !attempt->verify || attempt->closed) return;
  attempt->refused = CheckServerCertificate(request, attempt->host, *attempt->verify);
  if (!attempt->refused.empty()) {
    attempt->closed = true;
    ::WinHttpCloseHandle(request);
  }
}

// A proxy URL ("http://user:password@host:port" or "host:port") as WinHTTP takes it.
struct Proxy {
  std::wstring server;  // host:port
  std::wstring user, password;
};

Result<Proxy> ParseProxy(const std::string& text) {
  std::string rest = text;
  if (size_t sep = rest.find("://"); sep != std::string::npos) {
    std::string scheme = rest.substr(0, sep);
    std::ranges::transform(scheme, scheme.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    if (scheme != "http") {
      return Fail(
          NewError("the proxy " + text + " is not an http:// proxy, the only kind this build reaches"));
    }
    rest.erase(0, sep + 3);
  }
  rest = rest.substr(0, rest.find('/'));
  Proxy proxy;
  if (size_t at = rest.rfind('@'); at != std::string::npos) {
    std::string userinfo = rest.substr(0, at);
    rest.erase(0, at + 1);
    size_t colon = userinfo.find(':');
    Result<std::string> user = QueryUnescape(userinfo.substr(0, colon));
    Result<std::string> password =
        QueryUnescape(colon == std::string::npos ? "" : userinfo.substr(colon + 1));
    if (user) proxy.user = Widen(*user);
    if (password) proxy.password = Widen(*password);
  }
  if (rest.empty()) return Fail(NewError("the proxy " + text + " names no host"));
  proxy.server = Widen(rest);
  return proxy;
}

// The port of a URL's host, or the scheme's.
INTERNET_PORT PortOf(const URL& u) {
  const std::string& host = u.Host;
  size_t colon = host.rfind(':');
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    unsigned port = 0;
    auto [end, ec] = std::from_chars(host.data() + colon + 1, host.data() + host.size(), port);
    if (ec == std::errc() && end == host.data() + host.size() && port > 0 && port < 65536)
      return static_cast<INTERNET_PORT>(port);
  }
  return u.Scheme == "https" ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
}

// What one exchange on the wire gave: the answer, or why it failed.
struct Sent {
  Result<HTTPResponse> answer = Fail(nullptr);
  // Closed by the server on a kept connection before any answer: worth once more.
  bool closed_before_answer = false;
};

class WinHTTPTransport : public Transport {
 public:
  explicit WinHTTPTransport(TransportOptions options) : options_(options) {}

  Result<HTTPResponse> RoundTrip(const HTTPRequest& request) override {
    if (Error err = rules::Validate(request)) return Fail(err);
    const std::optional<Clock::time_point> deadline =
        options_.Timeout.count() > 0 ? std::optional(Clock::now() + options_.Timeout) : std::nullopt;
    const std::string origin = Origin(request.URL);
    const bool keeps_to_origin = rules::KeepsToOrigin(request);

    HTTPRequest current = request;
    for (int redirects = 0;; ++redirects) {
      Result<HTTPResponse> answer = SendWithRetry(request, current, deadline);
      if (!answer) return answer;
      const std::string location = answer->Header.Get("Location");
      const int code = answer->StatusCode;
      const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
      if (!options_.FollowRedirects || !redirect || location.empty()) return answer;
      if (redirects == 10) return Fail(rules::RequestError(request, "Maximum (10) redirects followed"));
      Result<URL> next = ResolveReference(current.URL, location);
      if (!next) return Fail(rules::RequestError(request, next.error()->Error()));
      if (next->Scheme != "http" && next->Scheme != "https") {
        return Fail(rules::RequestError(request, "unsupported protocol scheme \"" + next->Scheme + "\""));
      }
      const bool same_origin = Origin(*next) == origin;
      if (keeps_to_origin && !same_origin) {
        return Fail(rules::RequestError(request, rules::OtherOriginReason(next->String())));
      }
      if (!same_origin) {
        current.Header.Del("Authorization");
        current.Header.Del("Cookie");
      }
      // A POST after 301, 302 or 303, and any other method but HEAD after
      // 303, becomes a GET without a body.
      if ((current.Method == "POST" && code <= 303) || (code == 303 && current.Method != "HEAD")) {
        current.Method = "GET";
        current.Body.clear();
        current.Header.Del("Content-Type");
        current.Header.Del("Content-Length");
      }
      current.URL = std::move(*next);
    }
  }

 private:
  // `original` names the request in error texts; `current` is what goes out.
  Result<HTTPResponse> SendWithRetry(const HTTPRequest& original, const HTTPRequest& current,
                                     const std::optional<Clock::time_point>& deadline) {
    Sent sent = SendOnce(original, current, deadline);
    if (sent.closed_before_answer && rules::Idempotent(current.Method)) {
      // The server closed a kept-alive connection as the request went out:
      // once more, on another connection.
      sent = SendOnce(original, current, deadline);
    }
    return std::move(sent.answer);
  }

  // The time-outs of the next step in milliseconds (0: none) and which
  // limit each of them stands for.
  struct Limits {
    int connect = 0, transfer = 0;
    bool connect_binds = false;  // the connection limit, not the whole exchange's
    bool stall_binds = false;    // the stall window, not the whole exchange's
  };

  Limits LimitsNow(const std::optional<Clock::time_point>& deadline) const {
    auto clamp = [](std::int64_t ms) {
      return static_cast<int>(std::clamp<std::int64_t>(ms, 1, std::numeric_limits<int>::max()));
    };
    const std::int64_t stall = std::chrono::milliseconds(options_.LowSpeedTime).count();
    const std::int64_t connect = options_.ConnectTimeout.count();
    Limits l;
    if (!deadline) {
      l.connect = connect > 0 ? clamp(connect) : 0;
      l.transfer = stall > 0 ? clamp(stall) : 0;
      l.connect_binds = l.stall_binds = true;
      return l;
    }
    const std::int64_t remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    l.connect_binds = connect > 0 && connect < remaining;
    l.stall_binds = stall > 0 && stall < remaining;
    l.connect = clamp(l.connect_binds ? connect : remaining);
    l.transfer = clamp(l.stall_binds ? stall : remaining);
    return l;
  }

  static void ApplyLimits(HINTERNET request, const Limits& l) {
    ::WinHttpSetTimeouts(request, l.connect, l.connect, l.transfer, l.transfer);
    // The wait for the head of the answer has a limit of its own.
    DWORD head = l.transfer > 0 ? static_cast<DWORD>(l.transfer) : INFINITE;
    ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &head, sizeof head);
  }

  // The error of a step that failed with `code`.
  Error StepError(const HTTPRequest& original, DWORD code, const Limits& l, const Attempt& attempt,
                  std::size_t received) const {
    // Wine gives the socket's time-out in place of WinHTTP's.
    if (code != ERROR_WINHTTP_TIMEOUT && code != WSAETIMEDOUT)
      return rules::RequestError(original, WinHTTPErrorText(code));
    const bool connecting = attempt.new_connection && !attempt.connected;
    if (connecting && l.connect_binds) {
      return rules::RequestError(original,
                                 "Connection timed out after " + std::to_string(l.connect) + " milliseconds");
    }
    if (!connecting && l.stall_binds) {
      return rules::RequestError(original, rules::StallReason(options_.LowSpeedTime.count()));
    }
    return rules::RequestError(original,
                               "Operation timed out after " + std::to_string(options_.Timeout.count()) +
                                   " milliseconds with " + std::to_string(received) + " bytes received");
  }

  Sent SendOnce(const HTTPRequest& original, const HTTPRequest& current,
                const std::optional<Clock::time_point>& deadline) {
    Sent sent;
    const URL& u = current.URL;
    const bool https = u.Scheme == "https";
    Attempt attempt;
    attempt.host = rules::HostWithoutPort(u.Host);
    auto fail = [&](Error err) {
      sent.answer = Fail(std::move(err));
      return std::move(sent);
    };
    Proxy proxy;
    if (const std::string proxy_url = rules::ProxyFor(u); !proxy_url.empty()) {
      Result<Proxy> parsed = ParseProxy(proxy_url);
      if (!parsed) return fail(rules::RequestError(original, parsed.error()->Error()));
      proxy = std::move(*parsed);
    }
    if (https && !options_.SkipSSLValidation) {
      ExtraTrust& trust = Trust();
      if (trust.error) return fail(rules::RequestError(original, trust.error->Error()));
      attempt.verify = &trust;
      if (proxy.server.empty()) {
        if (Error err = CheckOriginFirst(original, u, attempt.host, trust, deadline)) return fail(err);
      }
    }
    HINTERNET session = Session(proxy.server);
    if (!session) {
      return fail(rules::RequestError(original,
                                      "WinHTTP could not be started: " + WinHTTPErrorText(::GetLastError())));
    }
    Handle connection(::WinHttpConnect(session, Widen(attempt.host).c_str(), PortOf(u), 0));
    if (!connection.get()) return fail(rules::RequestError(original, WinHTTPErrorText(::GetLastError())));
    std::string target = EscapeTarget(u.Path.empty() ? "/" : u.Path);
    if (!u.RawQuery.empty()) target += "?" + EscapeTarget(u.RawQuery);
    const DWORD flags =
        WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY | (https ? WINHTTP_FLAG_SECURE : 0);
    Handle handle(::WinHttpOpenRequest(connection.get(), Widen(current.Method).c_str(), Widen(target).c_str(),
                                       nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    HINTERNET h = handle.get();
    if (!h) return fail(rules::RequestError(original, WinHTTPErrorText(::GetLastError())));

    DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
    ::WinHttpSetOption(h, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
    if (https) {
      DWORD security = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
      if (options_.SkipSSLValidation)
        security |= SECURITY_FLAG_IGNORE_CERT_DATE_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
      ::WinHttpSetOption(h, WINHTTP_OPTION_SECURITY_FLAGS, &security, sizeof security);
    }
    if (!proxy.user.empty()) {
      ::WinHttpSetOption(h, WINHTTP_OPTION_PROXY_USERNAME, proxy.user.data(),
                         static_cast<DWORD>(proxy.user.size()));
      ::WinHttpSetOption(h, WINHTTP_OPTION_PROXY_PASSWORD, proxy.password.data(),
                         static_cast<DWORD>(proxy.password.size()));
    }
    std::string header_lines;
    for (const auto& [name, values] : current.Header) {
      for (const std::string& v : values) header_lines += name + ": " + v + "\r\n";
    }
    if (!header_lines.empty()) {
      const std::wstring wide = HeaderWide(header_lines);
      if (!::WinHttpAddRequestHeaders(h, wide.c_str(), static_cast<DWORD>(wide.size()),
                                      WINHTTP_ADDREQ_FLAG_ADD))
        return fail(rules::RequestError(original, WinHTTPErrorText(::GetLastError())));
    }
    ::WinHttpSetStatusCallback(
        h, &OnStatus, WINHTTP_CALLBACK_FLAG_CONNECT_TO_SERVER | WINHTTP_CALLBACK_FLAG_SEND_REQUEST, 0);

    Limits limits = LimitsNow(deadline);
    ApplyLimits(h, limits);
    const bool body = rules::HasBody(current) && current.Method != "HEAD";
    const DWORD body_size = static_cast<DWORD>(current.Body.size());
    BOOL ok = ::WinHttpSendRequest(
        h, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
        body && body_size ? const_cast<char*>(current.Body.data()) : WINHTTP_NO_REQUEST_DATA,
        body ? body_size : 0, body ? body_size : 0, reinterpret_cast<DWORD_PTR>(&attempt));
    if (attempt.closed) {
      handle.Forget();
      return fail(rules::RequestError(original, attempt.refused));
    }
    if (ok) {
      limits = LimitsNow(deadline);
      ApplyLimits(h, limits);
      ok = ::WinHttpReceiveResponse(h, nullptr);
    }
    if (!ok) {
      const DWORD code = ::GetLastError();
      sent.closed_before_answer = !attempt.new_connection && (code == ERROR_WINHTTP_CONNECTION_ERROR ||
                                                              code == ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
      return fail(StepError(original, code, limits, attempt, 0));
    }

    rules::AnswerReader reader(options_.MaxAnswerBytes);
    if (!ReadHead(h, reader)) {
      if (reader.TooLarge())
        return fail(rules::RequestError(original, rules::TooLargeReason(options_.MaxAnswerBytes)));
      return fail(rules::RequestError(original, WinHTTPErrorText(::GetLastError())));
    }
    std::vector<char> buffer(64 * 1024);
    for (;;) {
      limits = LimitsNow(deadline);
      ApplyLimits(h, limits);
      DWORD read = 0;
      if (!::WinHttpReadData(h, buffer.data(), static_cast<DWORD>(buffer.size()), &read)) {
        return fail(StepError(original, ::GetLastError(), limits, attempt, reader.Response().Body.size()));
      }
      if (read == 0) break;
      if (!reader.BodyBytes(std::string_view(buffer.data(), read))) {
        return fail(rules::RequestError(original, rules::TooLargeReason(options_.MaxAnswerBytes)));
      }
    }
    sent.answer = std::move(reader.Response());
    return sent;
  }

  // The first request to an origin checks the server's certificate over a
  // handshake of its own first, so that a server that fails the check never
  // receives a request, whatever WinHTTP does with a request closed in the
  // status callback (Wine's sends it all the same). Requests through a proxy
  // rely on the callback alone.
  Error CheckOriginFirst(const HTTPRequest& original, const URL& u, const std::string& host,
                         ExtraTrust& trust, const std::optional<Clock::time_point>& deadline) {
    const std::string origin = Origin(u);
    {
      std::lock_guard lock(trust.checked_mu);
      if (trust.checked.contains(origin)) return nullptr;
    }
    Result<PCCERT_CONTEXT> cert =
        FetchServerCertificate(host, PortOf(u), std::chrono::milliseconds(LimitsNow(deadline).connect));
    if (!cert) return rules::RequestError(original, cert.error()->Error());
    const std::string why = CheckCertificate(*cert, host, trust);
    ::CertFreeCertificateContext(*cert);
    if (!why.empty()) return rules::RequestError(original, why);
    std::lock_guard lock(trust.checked_mu);
    trust.checked.insert(origin);
    return nullptr;
  }

  // The status line and headers as received, in their order.
  static bool ReadHead(HINTERNET h, rules::AnswerReader& reader) {
    DWORD size = 0;
    ::WinHttpQueryHeaders(h, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                          WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    std::wstring raw(size / sizeof(wchar_t), L'\0');
    if (!::WinHttpQueryHeaders(h, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(),
                               &size, WINHTTP_NO_HEADER_INDEX)) {
      return false;
    }
    raw.resize(size / sizeof(wchar_t));
    const std::string head = HeaderBytes(raw);
    size_t at = 0;
    while (at < head.size()) {
      size_t end = head.find("\r\n", at);
      if (end == std::string::npos) end = head.size();
      if (end == at) break;  // the blank line that ends the head
      if (!reader.HeaderLine(head.substr(at, end - at + 2))) return false;
      at = end + 2;
    }
    return reader.HeaderLine("\r\n");
  }

  // Read on the first request that verifies: SSL_CERT_FILE's certificates.
  ExtraTrust& Trust() {
    std::call_once(trust_once_, [&] {
      const std::string file = env::Get("SSL_CERT_FILE");
      if (file.empty()) return;
      Result<std::string> read = file_helpers::ReadRegularFile(file);
      if (!read) {
        trust_.error = NewError("SSL_CERT_FILE: " + read.error()->Error());
        return;
      }
      AddPEMCertificates(*read, trust_);
    });
    return trust_;
  }

  TransportOptions options_;
  std::once_flag trust_once_;
  ExtraTrust trust_;
};

}  // namespace

std::shared_ptr<Transport> NewHTTPTransport(TransportOptions options) {
  return std::make_shared<WinHTTPTransport>(options);
}

}  // namespace sdk::common::rest
