#pragma once

#include "sdk/common/rest/transport.h"

#include <chrono>
#include <functional>
#include <memory>

namespace sdk::skyloft::http {

// The clock of the trace times; tests give a fixed one.
using Clock = std::function<std::chrono::system_clock::time_point()>;

// A transport that writes every exchange to the trace logger (trace::Logger)
// and sends it through the wrapped transport `rt`:
//   "\nREQUEST: [<start>]\n<masked request dump>\n" (a multipart body is
//   left out and followed by "[MULTIPART/FORM-DATA CONTENT HIDDEN]"),
//   then, when a response came back,
//   "\nRESPONSE: [<end>] Elapsed: <ms>ms\n<masked response dump>\n".
// Times are local RFC 3339 times with whole seconds. A request that fails
// to send is traced as REQUEST only and its error is returned unchanged.
// Tracing never fails an exchange. With the logger disabled nothing is
// dumped at all.
//
// The request is written when it is sent and the response when it comes
// back, as two writes. With `wholeExchanges` both are kept until the
// exchange ends and written in one piece (the same bytes), so that the
// exchanges of several threads sending at once do not interleave in the
// trace.
class TraceLoggingTransport : public common::rest::Transport {
 public:
  explicit TraceLoggingTransport(std::shared_ptr<common::rest::Transport> rt, Clock clock = nullptr,
                                 bool wholeExchanges = false);
  common::Result<common::rest::HTTPResponse> RoundTrip(const common::rest::HTTPRequest& request) override;

 private:
  std::shared_ptr<common::rest::Transport> rt_;
  Clock clock_;
  bool wholeExchanges_;
};

std::shared_ptr<common::rest::Transport> NewTraceLoggingTransport(std::shared_ptr<common::rest::Transport> rt,
                                                                  bool wholeExchanges = false);

// A time as local RFC 3339 text with whole seconds: 2017-09-30T14:05:09+02:00,
// or ...Z when the local zone is UTC.
std::string FormatRFC3339(std::chrono::system_clock::time_point t);

}  // namespace sdk::skyloft::http
