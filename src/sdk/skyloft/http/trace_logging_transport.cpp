#include "sdk/skyloft/http/trace_logging_transport.h"

#include "sdk/i18n/i18n.h"
#include "sdk/platform/process.h"
#include "sdk/skyloft/http/dump.h"
#include "sdk/skyloft/terminal/color.h"
#include "sdk/skyloft/trace/printer.h"
#include "sdk/skyloft/trace/sanitize.h"
#include "sdk/skyloft/trace/visible.h"

#include <cstdio>
#include <ctime>

namespace sdk::skyloft::http {
namespace {

using common::rest::HTTPRequest;
using common::rest::HTTPResponse;
using i18n::T;
using terminal::HeaderColor;

std::chrono::system_clock::time_point SystemNow() { return std::chrono::system_clock::now(); }

}  // namespace

std::string FormatRFC3339(std::chrono::system_clock::time_point t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  long offset = 0;
  const std::tm local = platform::LocalTime(secs, offset);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  if (offset == 0) return std::string(stamp) + "Z";
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char zone[48];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", sign, offset / 3600, offset / 60 % 60);
  return std::string(stamp) + zone;
}

TraceLoggingTransport::TraceLoggingTransport(std::shared_ptr<common::rest::Transport> rt, Clock clock,
                                             bool wholeExchanges)
    : rt_(std::move(rt)), clock_(clock ? std::move(clock) : Clock(SystemNow)), wholeExchanges_(wholeExchanges) {}

std::shared_ptr<common::rest::Transport> NewTraceLoggingTransport(std::shared_ptr<common::rest::Transport> rt,
                                                                  bool wholeExchanges) {
  return std::make_shared<TraceLoggingTransport>(std::move(rt), nullptr, wholeExchanges);
}

common::Result<HTTPResponse> TraceLoggingTransport::RoundTrip(const HTTPRequest& request) {
  trace::Printer& logger = trace::Logger();
  // With tracing off nothing is dumped: the bodies are neither copied nor masked.
  if (!logger.Enabled()) return rt_->RoundTrip(request);

  // On a terminal the traced data shows its control characters in a visible
  // form; the trace's own colours stay.
  const bool terminal = logger.Terminal();
  auto shown = [terminal](std::string text) { return terminal ? trace::Visible(text) : text; };

  auto start = clock_();
  bool multipart = request.Header.Get("Content-Type").find("multipart/form-data") != std::string::npos;
  common::Result<std::string> dump = DumpRequest(request, !multipart);
  // What the request part of the trace reads, in the pieces the logger is given.
  std::string requestText;
  std::string_view hidden;
  if (!dump) {
    requestText = T("An error occurred while dumping request:\n{{.Error}}\n",
                    {{"Error", shown(trace::Sanitize(dump.error()->Error()))}});
  } else {
    requestText = "\n" + HeaderColor(T("REQUEST:")) + " [" + FormatRFC3339(start) + "]\n" +
                  shown(trace::Sanitize(*dump)) + "\n";
    if (multipart) hidden = "[MULTIPART/FORM-DATA CONTENT HIDDEN]";
  }
  // Print adds the line feed that a text lacks; in one piece the parts get theirs here.
  std::string_view hiddenEnd = hidden.empty() ? "" : "\n";
  if (wholeExchanges_ && !requestText.empty() && requestText.back() != '\n') requestText.push_back('\n');
  if (!wholeExchanges_) {
    logger.Print(requestText);
    if (!hidden.empty()) logger.Print(hidden);
  }

  common::Result<HTTPResponse> response = rt_->RoundTrip(request);
  if (!response) {
    if (wholeExchanges_) logger.PrintParts({requestText, hidden, hiddenEnd});
    return response;
  }

  auto end = clock_();
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.0f", std::chrono::duration<double>(end - start).count() * 1000);
  // The body is written as received unless it holds something to mask, so
  // that tracing a large answer does not hold it two or three times over.
  // The transport's limit on an answer bounds what the trace records.
  ResponseDump answer = DumpResponseParts(*response);
  std::string masked;
  std::string_view body = answer.Body;
  if (trace::HasPrivateData(body)) body = masked = trace::Sanitize(body);
  if (terminal) body = masked = trace::Visible(body);
  const std::string head = "\n" + HeaderColor(T("RESPONSE:")) + " [" + FormatRFC3339(end) + "] " +
                           HeaderColor(T("Elapsed:")) + " " + ms + "ms\n" +
                           shown(trace::Sanitize(answer.Head));
  const std::string tail = answer.Tail + "\n";
  if (wholeExchanges_) {
    logger.PrintParts({requestText, hidden, hiddenEnd, head, body, tail});
  } else {
    logger.PrintParts({head, body, tail});
  }
  return response;
}

}  // namespace sdk::skyloft::http
