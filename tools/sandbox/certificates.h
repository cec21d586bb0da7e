#pragma once

#include <string>

namespace sandbox {

// The files of a certificate authority and a server certificate (for
// 127.0.0.1 and localhost) signed by it.
struct CertificateFiles {
  std::string CACert;
  std::string ServerCert;
  std::string ServerKey;
};

// Generates a fresh authority and server certificate with OpenSSL and writes
// them as PEM files into dir (ca.pem, server.pem, server-key.pem; the key
// with permission bits 0600). Throws std::runtime_error on failure.
CertificateFiles GenerateCertificates(const std::string& dir);

}  // namespace sandbox
