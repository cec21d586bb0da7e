// Decoding a 1 MB page of a resource catalog search as the catalog client
// does: the body parsed as the REST layer parses an answer, then each element
// of "resources" decoded into an entry.
#include "plugin/models/entry.h"
#include "sdk/common/json/decode.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

nlohmann::json SampleEntry(int i) {
  std::string n = std::to_string(i);
  return {{"id", "a1b2c3d4-0000-4000-8000-" + n},
          {"name", "service-" + n},
          {"kind", "service"},
          {"provider", {{"name", "Provider " + n}, {"email", "ops@example.test"}}},
          {"group", false},
          {"tags", {"eu_access", "rc_compatible", "lite"}},
          {"metadata",
           {{"rc_compatible", true},
            {"service", {{"bindable", true}, {"active", true}, {"state", "Active"}}},
            {"ui", {{"hidden", false}}}}},
          {"overview_ui",
           {{"en",
             {{"display_name", "Service " + n},
              {"description", "A service for the benchmark, number " + n},
              {"long_description", "A longer text about the service, with \"quotes\" and \\u00e9 accents."}}}}},
          {"images", {{"image", "https://example.test/" + n + ".svg"}}},
          {"parent_id", ""},
          {"created", "2026-01-01T00:00:00Z"}};
}

// A page of entries of about `bytes` bytes, as /api/v1 answers a search.
std::string Page(size_t bytes) {
  nlohmann::json resources = nlohmann::json::array();
  std::string body;
  for (int i = 0; body.size() < bytes; ++i) {
    resources.push_back(SampleEntry(i));
    if (i % 100 == 99) {
      body = nlohmann::json{{"offset", 0}, {"limit", 200}, {"resource_count", resources.size()},
                            {"next", "/api/v1?q=kind:service&_offset=200"}, {"resources", resources}}
                 .dump();
    }
  }
  return body;
}

void BM_DecodeSearchPage(benchmark::State& state) {
  const std::string body = Page(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto page = sdk::common::json::ParseFirst(body);
    if (!page) state.SkipWithError("the page does not parse");
    std::string next;
    sdk::common::json::RecordDecoder(*page, "PaginatedResource").Str("next", next);
    const nlohmann::json* resources = sdk::common::json::Field(*page, "resources");
    std::vector<plugin::models::Entry> entries(resources->size());
    for (size_t i = 0; i < entries.size(); ++i) {
      if (plugin::models::DecodeEntry((*resources)[i], entries[i])) state.SkipWithError("an entry does not decode");
    }
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_DecodeSearchPage)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The parse alone, for the share of the decoding that the models take.
void BM_ParseSearchPage(benchmark::State& state) {
  const std::string body = Page(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(sdk::common::json::ParseFirst(body));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ParseSearchPage)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The same page read whole (Parse), as the answers of the resource catalog
// that verification walks are read by the quick parser.
void BM_ParseWholeSearchPage(benchmark::State& state) {
  const std::string body = Page(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(sdk::common::json::Parse(body));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ParseWholeSearchPage)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A host configuration file of a logged-in user, read as every start reads
// it: two long tokens, a handful of settings and the nested records.
std::string ConfigFile() {
  const std::string token = "bearer " + std::string(900, 'x') + "." + std::string(300, 'y');
  return nlohmann::json{{"ConfigVersion", 3},
                        {"APIEndpoint", "https://cloud.example.test"},
                        {"ConsoleEndpoint", "https://console.example.test"},
                        {"Region", "eu-de"},
                        {"RegionID", "eu-de"},
                        {"IAMEndpoint", "https://iam.example.test"},
                        {"IAMToken", token},
                        {"IAMRefreshToken", token},
                        {"Account", {{"GUID", "0123456789abcdef"}, {"Name", "Example"}, {"Owner", "o@example.test"}}},
                        {"ResourceGroup", {{"GUID", "fedcba9876543210"}, {"Name", "default"}, {"Default", true}}},
                        {"PluginRepos", {{{"Name", "official"}, {"URL", "https://plugins.example.test"}}}},
                        {"SSLDisabled", false},
                        {"Locale", ""},
                        {"Trace", ""},
                        {"ColorEnabled", "true"},
                        {"HTTPTimeout", 0},
                        {"CheckSkVersionDisabled", false},
                        {"UsageStatsDisabled", false},
                        {"SDKVersion", "0.6.0"},
                        {"UpdateCheckInterval", 0},
                        {"UpdateRetryCheckInterval", 0},
                        {"UpdateNotificationInterval", 0}}
      .dump(2);
}

void BM_ParseConfigFile(benchmark::State& state) {
  const std::string file = ConfigFile();
  for (auto _ : state) benchmark::DoNotOptimize(sdk::common::json::ParseKeeping(file));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_ParseConfigFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
