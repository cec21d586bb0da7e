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

}  // namespace e2e
