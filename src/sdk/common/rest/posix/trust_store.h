#pragma once

#include <curl/curl.h>

#include <string>
#include <tuple>
#include <vector>

namespace sdk::common::rest {

// The certificates TLS connections trust: PEM files, loaded in order, and a
// folder of certificates looked up by hashed name when a chain is verified
// ("" for none).
struct TrustSettings {
  std::vector<std::string> Files;
  std::string Dir;
  // Written out: libc++ 16 has no three-way comparison of vectors.
  bool operator<(const TrustSettings& other) const {
    return std::tie(Files, Dir) < std::tie(other.Files, other.Dir);
  }
};

// One OpenSSL certificate store per set of settings for the whole process,
// loaded on first use and then shared by every connection of every thread,
// so that no connection parses the certificate files again. It is reached
// through the libssl and libcrypto that libcurl has already loaded;
// `tls_backend` is libcurl's description of its TLS library (such as
// "OpenSSL/3.0.19"). Null when that is not OpenSSL, a function is missing or
// a file or the folder fails to load: libcurl must then load the
// certificates itself. Thread-safe; stores live until the process ends.
void* SharedTrustStore(const char* tls_backend, const TrustSettings& settings);

// libcurl's SSL context callback (CURLOPT_SSL_CTX_FUNCTION): the context
// takes a reference to the store given as CURLOPT_SSL_CTX_DATA and verifies
// peers with it alone.
CURLcode UseTrustStore(CURL* handle, void* ssl_ctx, void* store);

}  // namespace sdk::common::rest
