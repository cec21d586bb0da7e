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
// shared by every connection of every thread, so that no connection parses
// the certificate files again. The first call returns at once and reads the
// files on a thread of its own, so that a connection and its TLS hello go
// out meanwhile; a verification waits until they are in. Only regular files
// of at most 64 MB are read: the files, and in the folder the hashed names
// looked up while a chain is verified (a pipe or a device named like a
// certificate is passed over). A file that cannot be read, or the
// certificates of a file after a malformed block, add nothing. The store is
// reached through the libssl and libcrypto that libcurl has already loaded;
// `tls_backend` is libcurl's description of its TLS library (such as
// "OpenSSL/3.0.19"). Null when that is not OpenSSL or a function is
// missing: libcurl must then load the certificates itself. Thread-safe;
// stores live until the process ends.
void* SharedTrustStore(const char* tls_backend, const TrustSettings& settings);

// libcurl's SSL context callback (CURLOPT_SSL_CTX_FUNCTION): the context
// takes a reference to the store given as CURLOPT_SSL_CTX_DATA (what
// SharedTrustStore returned) and verifies peers with it alone.
CURLcode UseTrustStore(CURL* handle, void* ssl_ctx, void* store);

}  // namespace sdk::common::rest
