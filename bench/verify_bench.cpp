// service-metadata-verify over a whole loopback catalog, against the same
// request sequence sent with the bare REST client: the cost that entry
// decoding, verification and the output add on top of the requests.
#include "unit/plugin/testing_fakes.h"

#include "plugin/commands/service_metadata_verify.h"
#include "sdk/common/rest/client.h"
#include "sdk/skyloft/terminal/ui.h"
#include "support/fake_context.h"
#include "support/fake_server.h"
#include "support/scoped_env.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kPlans = 3;
constexpr int kDeployments = 2;

nlohmann::json entry(const std::string& id, const std::string& kind, bool rc,
                     const std::string& location = "") {
  return {{"id", "crn:v1:bench:" + id},
          {"name", id},
          {"kind", kind},
          {"tags", {"a", "b"}},
          {"overview_ui", {{"en", {{"description", "A service of the benchmark catalog"}}}}},
          {"metadata", {{"rc_compatible", rc}, {"deployment", {{"location", location}}}}}};
}

nlohmann::json page(nlohmann::json resources) { return {{"resources", std::move(resources)}}; }

// A catalog of `services` RC services, each with kPlans plans of
// kDeployments deployments; every tenth service has a non-RC deployment and
// so is hybrid. Returns the paths of the requests a full verification makes.
struct Catalog {
  support::FakeServer server;
  std::vector<std::string> paths;

  explicit Catalog(int services) {
    nlohmann::json all = nlohmann::json::array();
    for (int s = 0; s < services; ++s) {
      const std::string sid = "svc" + std::to_string(s);
      all.push_back(entry(sid, "service", true));
      nlohmann::json plans = nlohmann::json::array();
      for (int p = 0; p < kPlans; ++p) {
        const std::string pid = sid + "-plan" + std::to_string(p);
        plans.push_back(entry(pid, "plan", true));
        nlohmann::json deployments = nlohmann::json::array();
        for (int d = 0; d < kDeployments; ++d) {
          const bool rc = !(s % 10 == 0 && p == 0 && d == 0);
          deployments.push_back(entry(pid + "-d" + std::to_string(d), "deployment", rc,
                                      "region-" + std::to_string(p) + std::to_string(d)));
        }
        add("/api/v1/crn:v1:bench:" + pid + "/deployment", page(std::move(deployments)));
      }
      add("/api/v1/crn:v1:bench:" + sid + "/*", page(std::move(plans)));
    }
    add("/api/v1", page(std::move(all)));
    // Search first, then per service its children and their deployments.
    std::vector<std::string> ordered{"/api/v1?include=%2A&q=kind%3Aservice+kind%3Aiaas"};
    for (int s = 0; s < services; ++s) {
      const std::string sid = "svc" + std::to_string(s);
      ordered.push_back("/api/v1/crn:v1:bench:" + sid + "/*?include=%2A");
      for (int p = 0; p < kPlans; ++p) {
        ordered.push_back("/api/v1/crn:v1:bench:" + sid + "-plan" + std::to_string(p) +
                          "/deployment?include=%2A");
      }
    }
    paths = std::move(ordered);
  }

  void add(const std::string& path, const nlohmann::json& body) {
    server.On("GET", path, support::Reply(200, body.dump()));
  }
};

void BM_VerifyAllServices(benchmark::State& state) {
  Catalog catalog(static_cast<int>(state.range(0)));
  support::ScopedEnv endpoint("RESOURCE_CATALOG_ENDPOINT", catalog.server.URL());
  support::PublicCloudContext context;
  for (auto _ : state) {
    std::istringstream in;
    std::ostringstream out;
    auto ui = sdk::skyloft::terminal::NewUI(in, out);
    plugin::commands::ServiceMetadataVerify cmd;
    cmd.Setup(*ui, context);
    sdk::common::Error err = cmd.Run(sdk::common::cli::Context({}, {}));
    if (err) state.SkipWithError(err->Error().c_str());
    benchmark::DoNotOptimize(out.str());
  }
  state.counters["requests"] = static_cast<double>(catalog.paths.size());
}
BENCHMARK(BM_VerifyAllServices)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// Baseline: the same GETs with the REST client, bodies parsed as JSON.
void BM_SameRequestsBareREST(benchmark::State& state) {
  Catalog catalog(static_cast<int>(state.range(0)));
  sdk::common::rest::Client client;
  const std::string base = catalog.server.URL();
  for (auto _ : state) {
    for (const std::string& path : catalog.paths) {
      nlohmann::json body;
      sdk::common::Result<sdk::common::rest::HTTPResponse> res =
          client.Do(sdk::common::rest::NewRequest("GET", base + path), body);
      if (!res) state.SkipWithError(res.error()->Error().c_str());
      benchmark::DoNotOptimize(body);
    }
  }
  state.counters["requests"] = static_cast<double>(catalog.paths.size());
}
BENCHMARK(BM_SameRequestsBareREST)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
