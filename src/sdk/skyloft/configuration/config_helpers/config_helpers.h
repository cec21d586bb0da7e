#pragma once

#include <initializer_list>
#include <string>

namespace sdk::skyloft::configuration::config_helpers {

// Every location is computed anew from the environment on each call.

// HOMEDRIVE + HOMEPATH, else USERPROFILE, else (on this system) HOME.
std::string UserHomeDir();
// SKYLOFT_HOME/.skyloft when SKYLOFT_HOME is set, else <home>/.skyloft.
std::string ConfigDir();
std::string ConfigFilePath();
std::string PluginRepoDir();
std::string PluginDir(const std::string& plugin_name);
std::string CFHome();
std::string CFConfigDir();
std::string CFConfigFilePath();

// ConfigDir()/tmp as computed by the first call (made at start-up), which
// also creates it.
const std::string& SkyloftTmpDir();

// Computes ConfigDir()/tmp and creates it with every missing parent
// (permission bits 0755); a failure to create it is ignored.
std::string skyloftTmpDir();

// Joins path elements with the system's separator and cleans the result
// (empty elements skipped, duplicate separators, "." and ".." resolved). On
// Windows every separator comes out as '\\', a drive or network share at
// the start stays, and a bare drive ("Z:") is the folder it names, that
// drive's current folder: "Z:" joined with ".skyloft" is "Z:.skyloft".
std::string JoinPath(std::initializer_list<std::string> parts);

}  // namespace sdk::skyloft::configuration::config_helpers
