// The REST layer against the same loopback server as bare libcurl: the cost
// that the request building, the transport seam and the answer decoding add
// per request, and the cost of masking a trace dump.
#include "sdk/common/rest/client.h"
#include "sdk/skyloft/http/trace_logging_transport.h"
#include "sdk/skyloft/trace/printer.h"
#include "sdk/skyloft/trace/sanitize.h"
#include "support/fake_server.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// The body served to both request benchmarks: one page of 20 resources with a null next_url. It is
// built once, before main, so making it is never timed.
const std::string kAnswer = [] {
  nlohmann::json page = {{"next_url", nullptr}, {"resources", nlohmann::json::array()}};
  for (int i = 0; i < 20; ++i) {
    page["resources"].push_back({{"id", "svc-" + std::to_string(i)},
                                 {"name", "service " + std::to_string(i)},
                                 {"metadata", {{"rc_compatible", true}, {"tags", {"a", "b"}}}}});
  }
  return page.dump();
}();

support::FakeServer& Server() {
  // The server is made on the first call and never deleted, so it can answer until the process
  // ends. Both request benchmarks call this ahead of their loops, which keeps the set-up untimed.
  static support::FakeServer* server = [] {
    auto* s = new support::FakeServer();
    s->On("GET", "/page", support::Reply(200, kAnswer));
    return s;
  }();
  return *server;
}

// libcurl may deliver one body in several pieces, so each piece is appended. Returning a count
// other than size * n would make libcurl end the transfer with a write error.
size_t Collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// Baseline: one libcurl handle, kept-alive connection, body parsed as JSON.
void BM_BareLibcurl(benchmark::State& state) {
  std::string url = Server().URL() + "/page";
  // The handle lives across the iterations because it caches the connection; a new handle per
  // request would measure connecting as well.
  CURL* h = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
  headers = curl_slist_append(headers, "Content-Type: application/json");
  for (auto _ : state) {
    std::string body;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    // body is a new string in each iteration, so the write target must be set again before the
    // transfer.
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(h) != CURLE_OK) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(nlohmann::json::parse(body));
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(h);
}
BENCHMARK(BM_BareLibcurl)->Unit(benchmark::kMicrosecond);

void BM_RestClientDo(benchmark::State& state) {
  sdk::common::rest::Client client{sdk::common::rest::NewHTTPTransport(), {}};
  client.DefaultHeader.Add("Authorization", "bearer token");
  // With argument 1 the client's existing transport is wrapped, so both variants send through the
  // same kind of transport underneath.
  if (state.range(0)) {
    client.HTTPClient = sdk::skyloft::http::NewTraceLoggingTransport(client.HTTPClient);
    sdk::skyloft::trace::SetLogger(std::make_shared<sdk::skyloft::trace::NullLogger>());
  }
  std::string url = Server().URL() + "/page";
  for (auto _ : state) {
    nlohmann::json out;
    if (!client.Do(sdk::common::rest::NewRequest("GET", url), out)) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(out);
  }
}
// 0: plain transport; 1: under the tracing transport with tracing off.
BENCHMARK(BM_RestClientDo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Sanitize(benchmark::State& state) {
  // Whole copies of kAnswer follow the header block until the asked size is reached. The dump can
  // overshoot by less than one answer, so the byte count uses its real length.
  std::string dump = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nAuthorization: bearer x\r\n\r\n";
  while (dump.size() < static_cast<size_t>(state.range(0))) dump += kAnswer;
  for (auto _ : state) benchmark::DoNotOptimize(sdk::skyloft::trace::Sanitize(dump));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dump.size()));
}
BENCHMARK(BM_Sanitize)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
