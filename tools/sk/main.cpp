/*
 * Picks a command from the first argument and hands the remaining arguments to its handler, whose
 * return value becomes the exit status of the process. Help, version and plugin are settled before
 * the core configuration is created, so a configuration error cannot stop them. A first argument
 * that matches no built-in command is taken as a plug-in namespace. The option helpers scan the
 * argument list anew for each query and keep no state.
 */
#include "sk.h"

#include "sdk/skyloft/configuration/core_config/core_config.h"

#include <cstdlib>
#include <iostream>

namespace sk {

int Fail(const std::string& text) {
  std::cout << "FAILED\n" << text << "\n";
  return 1;
}

std::string OptionValue(const Args& args, const std::vector<std::string>& names, bool* found) {
  if (found) *found = false;
  for (size_t i = 0; i < args.size(); ++i) {
    for (const std::string& n : names) {
      // An option in last place has no value and is passed over, so found stays false for a lone
      // "-r".
      if (args[i] == n && i + 1 < args.size()) {
        if (found) *found = true;
        return args[i + 1];
      }
      // "-r=" yields an empty value with found set, which lets a caller tell empty from absent.
      if (args[i].starts_with(n + "=")) {
        if (found) *found = true;
        return args[i].substr(n.size() + 1);
      }
    }
  }
  return "";
}

bool HasFlag(const Args& args, const std::string& name) {
  for (const std::string& a : args) {
    if (a == name) return true;
  }
  return false;
}

Args Positionals(const Args& args, const std::vector<std::string>& valued_options) {
  Args out;
  for (size_t i = 0; i < args.size(); ++i) {
    bool valued = false;
    for (const std::string& n : valued_options) valued = valued || args[i] == n;
    if (valued) {
      // Steps over the option's value too: with "-r" valued, {"-r", "x", "y"} gives {"y"}.
      ++i;
    } else if (!args[i].starts_with("-")) {
      out.push_back(args[i]);
    }
  }
  return out;
}

}  // namespace sk

int main(int argc, char** argv) {
  sk::Args args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "help" || args[0] == "-h" || args[0] == "--help") {
    return sk::Help(args.empty() ? args : sk::Args(args.begin() + 1, args.end()));
  }
  if (args[0] == "--version" || args[0] == "-v") {
    std::cout << "sk version " << sk::kVersion[0] << "." << sk::kVersion[1] << "." << sk::kVersion[2]
              << " (offerkeep stand-in)\n";
    return 0;
  }
  const std::string command = args[0];
  sk::Args rest(args.begin() + 1, args.end());
  if (command == "plugin") return sk::PluginCommand(rest);

  auto config = sdk::skyloft::configuration::core_config::NewCoreConfig([](const sdk::common::Error& err) {
    std::cout << "FAILED\nconfiguration error: " << sdk::common::ErrorText(err) << "\n";
    std::exit(1);
  });
  if (command == "api") return sk::Api(config, rest);
  if (command == "login") return sk::Login(config, rest);
  if (command == "target") return sk::Target(config, rest);
  if (command == "config") return sk::ConfigCommand(config, rest);
  return sk::RunNamespace(command, rest);
}
