#pragma once

// Runs the built plug-in the way the host does, with a temporary
// configuration home of a logged-in public-cloud user, against a loopback
// fake resource catalog.

#include "support/fake_server.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace e2e {

using support::FakeServer;
using support::RecordedRequest;
using support::ScriptedResponse;

inline ScriptedResponse reply(int status, std::string body) {
  ScriptedResponse r;
  r.Status = status;
  r.Body = std::move(body);
  return r;
}

using support::ProcessResult;

// Runs the plug-in with the arguments and the environment; standard output
// and standard error are captured together.
inline ProcessResult runPlugin(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env) {
  return support::RunPlugin({.args = args, .env = env, .output = support::Run::Output::Merged});
}

// A configuration home for a logged-in user of the public cloud.
class Home {
 public:
  Home() {
    support::WriteFile(dir_.Path(".skyloft/config.json"), R"({
  "RegionID": "arkwell:yq:r1",
  "RegionType": "public",
  "IAMToken": "Bearer iam-token",
  "IAMRefreshToken": "iam-refresh"
})");
    support::WriteFile(dir_.Path(".skyloft/.cf/config.json"), R"({
  "ConfigVersion": 3,
  "Target": "https://api.r1.example.test",
  "APIVersion": "2.0",
  "AccessToken": "bearer uaa-token",
  "RefreshToken": "uaa-refresh"
})");
  }
  std::string Path() const { return dir_.path(); }

 private:
  support::TempDir dir_;
};

inline std::map<std::string, std::string> environment(const Home& home, const FakeServer& catalog) {
  std::map<std::string, std::string> env{{"SKYLOFT_HOME", home.Path()},
                                         {"HOME", home.Path()},
                                         {"LANG", "en_US.UTF-8"},
                                         {"SKYLOFT_COLOR", "false"},
                                         {"RESOURCE_CATALOG_ENDPOINT", catalog.URL()}};
  if (const char* path = std::getenv("PATH")) env["PATH"] = path;
  return env;
}

}  // namespace e2e
