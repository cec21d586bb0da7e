#pragma once

#include "sdk/common/rest/transport.h"
#include "support/stubs.h"

#include <memory>
#include <string>

namespace support {

// A service at URL() served in process: the transport hands each request to
// the script (Stubs, verified when the transport is destroyed) and gives its
// answer back, with no socket involved. For client tests that are not about
// the network. The request is recorded as a server would receive it: the
// path and query as the HTTP transport puts them on the wire, the headers
// the client set. A request for any other scheme, host or port fails like an
// address where nothing listens. Multipart bodies are kept whole in Body.
class RecordingTransport : public sdk::common::rest::Transport, public Stubs {
 public:
  explicit RecordingTransport(bool strict = false) : Stubs(strict) {}
  ~RecordingTransport() override { Verify(); }

  // The address of the service: "http://service.test".
  std::string URL() const { return "http://service.test"; }

  // This transport for the clients of a test, not owned: it must outlive
  // them, as a test's local service does.
  std::shared_ptr<sdk::common::rest::Transport> Share() {
    return std::shared_ptr<sdk::common::rest::Transport>(std::shared_ptr<void>(), this);
  }

  sdk::common::Result<sdk::common::rest::HTTPResponse> RoundTrip(
      const sdk::common::rest::HTTPRequest& request) override;
};

}  // namespace support
