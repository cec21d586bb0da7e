#pragma once

// Runs the built plug-in against a loopback fake console, with answers on
// standard input and a chosen system locale.

#include "e2e/catalog_e2e.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

// The plug-in run with `args` in `home`, the console at `console`, `input`
// on standard input and LANG set to `lang`. Standard error is kept apart.
inline support::ProcessResult runOnConsole(const Home& home, const FakeServer& console,
                                           std::vector<std::string> args, const std::string& input = "",
                                           const std::string& lang = "en_US.UTF-8") {
  std::map<std::string, std::string> env = environment(home, console);
  env["CONSOLE_API_ENDPOINT"] = console.URL();
  env["LANG"] = lang;
  return support::RunPlugin({.args = std::move(args), .env = std::move(env), .input = input});
}

// Each command line has a wrong number of arguments: "Incorrect Usage."
// with status 2, and nothing reaches the console.
inline void ExpectIncorrectUsage(const Home& home, const FakeServer& console,
                                 const std::vector<std::vector<std::string>>& commandLines) {
  for (const std::vector<std::string>& args : commandLines) {
    support::ProcessResult r = runOnConsole(home, console, args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args.size() << r.out;
    EXPECT_EQ(r.out.rfind("FAILED\nIncorrect Usage.\n", 0), 0u) << r.out;
  }
  EXPECT_TRUE(console.Requests().empty());
}

// A command line and the progress message it says before its request.
struct ProgressThenFailure {
  std::vector<std::string> args;
  std::string progress;
};

// Each command fails with status 1 after its progress message, printing
// `failure` (the FAILED banner and the error).
inline void ExpectFailure(const Home& home, const FakeServer& console,
                          const std::vector<ProgressThenFailure>& cases, const std::string& failure) {
  for (const ProgressThenFailure& c : cases) {
    support::ProcessResult r = runOnConsole(home, console, c.args);
    EXPECT_EQ(r.status, 1) << c.args[0] << r.out;
    EXPECT_EQ(r.out, c.progress + failure) << c.args[0];
  }
}

}  // namespace e2e
