#pragma once

#include <string>

namespace sdk::skyloft::configuration::config_helpers {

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

// ConfigDir()/tmp, computed and created (0755, parents too) once; a failure
// to create it is ignored.
const std::string& SkyloftTmpDir();

// Joins path elements with '/' and cleans the result (empty elements
// skipped, duplicate separators, "." and ".." resolved).
std::string JoinPath(std::initializer_list<std::string> parts);

}  // namespace sdk::skyloft::configuration::config_helpers
