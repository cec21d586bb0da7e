// The plug-in's standard output, buffered when it is not a terminal, against
// its standard error: a reader of both streams on one pipe sees them in the
// order they were written.

#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputOrderTest, TraceOnStandardErrorFollowsTheFailureAlreadyPrinted) {
  support::TempDir home;
  const std::string failure = "FAILED\nNo API endpoint set. Use 'sk api' to set an endpoint.\n";
  for (auto output : {support::Run::Output::Merged, support::Run::Output::Terminal}) {
    SCOPED_TRACE(output == support::Run::Output::Merged ? "pipe" : "terminal");
    support::ProcessResult r = support::RunPlugin(
        {.args = {"service-offerings"},
         .env = {{"SKYLOFT_HOME", home.path()},
                 {"SKYLOFT_TRACE", "true"},
                 {"SKYLOFT_COLOR", "false"},
                 {"PATH", "/usr/bin:/bin"}},
         .output = output});
    EXPECT_EQ(r.status, 1);
    std::string out = r.out;
    std::erase(out, '\r');
    // The failure on standard output, its empty line, then its trace.
    EXPECT_EQ(out, failure + "\n" + failure);
  }
}

}  // namespace
