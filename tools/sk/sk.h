#pragma once

// The host stand-in `sk`: the few host commands the demo and the
// end-to-end tests need, over the project's own configuration repositories
// and token clients.

#include "sdk/common/error.h"
#include "sdk/skyloft/configuration/core_config/core_config.h"

#include <memory>
#include <string>
#include <vector>

namespace sk {

using Args = std::vector<std::string>;
using Config = std::shared_ptr<sdk::skyloft::configuration::core_config::ReadWriter>;

// The host's version, compared with a plug-in's minimum host version.
inline constexpr int kVersion[3] = {0, 6, 0};

// Each command writes its output to standard output and returns the exit status.
int Api(const Config& config, const Args& args);
int Login(const Config& config, const Args& args);
int Target(const Config& config, const Args& args);
int ConfigCommand(const Config& config, const Args& args);
int PluginCommand(const Args& args);
// Runs a command of an installed plug-in; returns only when it cannot be started.
int RunNamespace(const std::string& ns, const Args& args);
int Help(const Args& args);

// Prints FAILED and the text, and gives the failure status.
int Fail(const std::string& text);
// The value of an option ("-u VALUE" or "-u=VALUE") or "" when absent; true
// in found when present.
std::string OptionValue(const Args& args, const std::vector<std::string>& names, bool* found = nullptr);
bool HasFlag(const Args& args, const std::string& name);
// The arguments that are neither options nor their values.
Args Positionals(const Args& args, const std::vector<std::string>& valued_options);

}  // namespace sk
