// libcurl is loaded only when a request is about to go out: the metadata
// answer and a command stopped by its guard never load it.
#include "catalog_plugin.h"

#include "plugin/commands/guards.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/posix/curl_library.h"
#include "sdk/plugin/plugin.h"
#include "support/death_test.h"
#include "support/fake_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

bool LibcurlMapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream ss;
  ss << maps.rdbuf();
  return ss.str().find("libcurl") != std::string::npos;
}

// The metadata answer, a command run and a failed guard over an empty home.
void RunWithoutRequests() {
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);  // the metadata answer goes to standard output
  support::TempDir home;
  ::setenv("SKYLOFT_HOME", home.path().c_str(), 1);
  std::istringstream in;
  std::ostringstream out, err;
  catalog::CatalogPlugin plugin(in, out, err);
  int metadata = sdk::plugin::Run(plugin, {"SendMetadata"});
  int command = sdk::plugin::Run(plugin, {"service-offerings"});
  std::unique_ptr<sdk::plugin::PluginContext> context = sdk::plugin::GetPluginContext("offerkeep");
  sdk::common::Error guard = plugin::commands::checkRCAvailability(*context);
  bool ok = metadata == 0 && command == 1 && guard != nullptr && !LibcurlMapped() &&
            !sdk::common::rest::CurlLibraryLoaded();
  std::exit(ok ? 0 : 1);
}

void RunOneRequest() {
  bool before = LibcurlMapped();
  support::FakeServer server{support::FakeServer::StrictOptions()};
  server.On("GET", "/x", support::Reply(200, "{}"));
  sdk::common::Error err =
      ErrorOf(sdk::common::rest::Client{}.Do(sdk::common::rest::NewRequest("GET", server.URL() + "/x")));
  std::exit(!before && err == nullptr && LibcurlMapped() && sdk::common::rest::CurlLibraryLoaded() ? 0 : 1);
}

// Each check runs in a fresh process, started anew for this test alone, so
// that no earlier test has loaded the library.
class LazyLibcurl : public testing::Test {
 protected:
  void SetUp() override { BEGIN_THREADSAFE_DEATH_TEST(); }
};

TEST_F(LazyLibcurl, MetadataAndFailedGuardDoNotLoadIt) {
  EXPECT_EXIT(RunWithoutRequests(), testing::ExitedWithCode(0), "");
}

TEST_F(LazyLibcurl, FirstRequestLoadsIt) { EXPECT_EXIT(RunOneRequest(), testing::ExitedWithCode(0), ""); }

}  // namespace
