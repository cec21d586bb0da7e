#pragma once

#include "sdk/common/error.h"

// Winsock 2 must come before windows.h, which would bring the old Winsock.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <chrono>
#include <string>

namespace sdk::common::rest {

// The certificate a TLS server at host:port presents, from a handshake of
// its own on a direct connection that is closed right after it: no byte of
// any request is sent. The certificate is not checked here. The caller
// frees it with CertFreeCertificateContext. `timeout` limits the connection
// and each read (0: none).
Result<PCCERT_CONTEXT> FetchServerCertificate(const std::string& host, unsigned short port,
                                              std::chrono::milliseconds timeout);

}  // namespace sdk::common::rest
