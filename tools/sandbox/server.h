#pragma once

#include "platform.h"

#include <memory>
#include <string>

namespace sandbox {

// The HTTP or HTTPS server loop on 127.0.0.1 that hands every exchange to
// the platform, applying its latency and faults on the way.
class Server {
 public:
  // HTTPS when cert and key files are given, else plain HTTP.
  Server(Platform& platform, const std::string& cert_file, const std::string& key_file);
  ~Server();

  // Binds 127.0.0.1 on the port (0: a free one); returns the port or -1.
  int Bind(int port);
  // Appends one line per request to file: method, target and each header as
  // "name: value", separated by tabs. Call before Serve.
  bool LogRequestsTo(const std::string& file);
  // Serves until Stop; call after Bind.
  void Serve();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sandbox
