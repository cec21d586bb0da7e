#pragma once

#include "support/stubs.h"

#include <memory>
#include <string>

namespace support {

// A certificate authority and a server certificate for 127.0.0.1 and
// localhost, generated at run time, in PEM files inside a temporary folder
// that is removed with the object.
class TestCertificates {
 public:
  TestCertificates();
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  const std::string& CACertFile() const { return ca_cert_file_; }
  // A folder holding only the authority, named by its hash (for SSL_CERT_DIR).
  const std::string& CACertDir() const { return ca_cert_dir_; }
  const std::string& ServerCertFile() const { return server_cert_file_; }
  const std::string& ServerKeyFile() const { return server_key_file_; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_, ca_cert_file_, ca_cert_dir_, server_cert_file_, server_key_file_;
};

// A real HTTP or HTTPS server on 127.0.0.1 with an ephemeral port, for the
// tests about the network: it answers from its script (Stubs, verified when
// it stops) and counts the connections it accepts. Started by the
// constructor, stopped by the destructor. Methods may be called from the
// test while it serves.
class FakeServer : public Stubs {
 public:
  struct Options {
    bool HTTPS = false;
    // For HTTPS: the certificates to serve with (a fresh set when null).
    std::shared_ptr<TestCertificates> Certificates{};
    bool Strict = false;
  };
  // A plain HTTP server in strict mode.
  static Options StrictOptions() { return {.Strict = true}; }

  FakeServer();
  explicit FakeServer(Options options);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
  std::string URL() const;
  int Port() const;

  // Connections accepted so far.
  int Connections() const;

  // For HTTPS: the certificates in use.
  std::shared_ptr<TestCertificates> Certificates() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace support
