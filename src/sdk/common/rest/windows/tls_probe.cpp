#include "sdk/common/rest/windows/tls_probe.h"

#include "sdk/platform/windows/wide.h"

// Winsock 2 first; the security headers need SECURITY_WIN32.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
// clang-format on

#include <string>
#include <vector>

namespace sdk::common::rest {
namespace {

class Socket {
 public:
  explicit Socket(SOCKET s = INVALID_SOCKET) : s_(s) {}
  ~Socket() {
    if (s_ != INVALID_SOCKET) ::closesocket(s_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  SOCKET get() const { return s_; }
  SOCKET release() {
    SOCKET s = s_;
    s_ = INVALID_SOCKET;
    return s;
  }
  void reset(SOCKET s) {
    if (s_ != INVALID_SOCKET) ::closesocket(s_);
    s_ = s;
  }

 private:
  SOCKET s_;
};

Error SocketError(const std::string& what) {
  return NewError("TLS check of the server: " + what + " (error " + std::to_string(::WSAGetLastError()) +
                  ")");
}

Result<SOCKET> Connect(const std::string& host, unsigned short port, DWORD timeout_ms) {
  static const int started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (started != 0) return Fail(NewError("TLS check of the server: Winsock could not be started"));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
    return Fail(SocketError("could not resolve " + host));
  }
  Socket s;
  for (addrinfo* a = found; a; a = a->ai_next) {
    s.reset(::socket(a->ai_family, a->ai_socktype, a->ai_protocol));
    if (s.get() == INVALID_SOCKET) continue;
    ::setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout_ms),
                 sizeof timeout_ms);
    ::setsockopt(s.get(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout_ms),
                 sizeof timeout_ms);
    if (::connect(s.get(), a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0) break;
    s.reset(INVALID_SOCKET);
  }
  ::freeaddrinfo(found);
  if (s.get() == INVALID_SOCKET) return Fail(SocketError("could not connect to " + host));
  return s.release();
}

bool SendAll(SOCKET s, const char* data, unsigned long size) {
  while (size > 0) {
    int n = ::send(s, data, static_cast<int>(size), 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<unsigned long>(n);
  }
  return true;
}

}  // namespace

Result<PCCERT_CONTEXT> FetchServerCertificate(const std::string& host, unsigned short port,
                                              std::chrono::milliseconds timeout) {
  Result<SOCKET> connected = Connect(host, port, static_cast<DWORD>(timeout.count()));
  if (!connected) return Fail(connected.error());
  Socket socket(*connected);

  SCHANNEL_CRED cred{};
  cred.dwVersion = SCHANNEL_CRED_VERSION;
  // The certificate is checked by the caller, by its own rules.
  cred.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
  CredHandle credentials;
  TimeStamp expiry;
  if (::AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr,
                                  &cred, nullptr, nullptr, &credentials, &expiry) != SEC_E_OK) {
    return Fail(NewError("TLS check of the server: no TLS credentials"));
  }
  CtxtHandle context{};
  bool have_context = false;
  const std::wstring target = platform::windows::Widen(host);
  const ULONG wanted = ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                       ISC_REQ_MANUAL_CRED_VALIDATION | ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT;
  std::vector<char> received;
  Error err;
  for (;;) {
    SecBuffer in[2] = {{static_cast<unsigned long>(received.size()), SECBUFFER_TOKEN, received.data()},
                       {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc in_desc{SECBUFFER_VERSION, 2, in};
    SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc out_desc{SECBUFFER_VERSION, 1, &out};
    ULONG attributes = 0;
    SECURITY_STATUS status = ::InitializeSecurityContextW(
        &credentials, have_context ? &context : nullptr, const_cast<wchar_t*>(target.c_str()), wanted, 0, 0,
        have_context ? &in_desc : nullptr, 0, &context, &out_desc, &attributes, nullptr);
    have_context = true;
    if (out.cbBuffer && out.pvBuffer) {
      const bool sent = SendAll(socket.get(), static_cast<const char*>(out.pvBuffer), out.cbBuffer);
      ::FreeContextBuffer(out.pvBuffer);
      if (!sent) {
        err = SocketError("the handshake could not be sent");
        break;
      }
    }
    if (status == SEC_E_OK) break;
    if (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_INCOMPLETE_MESSAGE) {
      if (status == SEC_I_CONTINUE_NEEDED) {
        // Keep what the last call did not read.
        if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0) {
          received.erase(received.begin(), received.end() - in[1].cbBuffer);
        } else {
          received.clear();
        }
        if (!received.empty()) continue;
      }
      char buffer[16384];
      int n = ::recv(socket.get(), buffer, sizeof buffer, 0);
      if (n <= 0) {
        err = SocketError("the server ended the handshake");
        break;
      }
      received.insert(received.end(), buffer, buffer + n);
      continue;
    }
    err = NewError("TLS check of the server: the handshake failed (error " +
                   std::to_string(static_cast<unsigned long>(status)) + ")");
    break;
  }
  PCCERT_CONTEXT cert = nullptr;
  if (!err && ::QueryContextAttributesW(&context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) != SEC_E_OK) {
    err = NewError("TLS check of the server: the server sent no certificate");
  }
  if (have_context) ::DeleteSecurityContext(&context);
  ::FreeCredentialsHandle(&credentials);
  if (err) return Fail(err);
  return cert;
}

}  // namespace sdk::common::rest
