#pragma once

#include "sdk/plugin/plugin_context.h"
#include "sdk/skyloft/configuration/core_config/core_config.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk::plugin {

struct VersionType {
  std::int64_t Major = 0;
  std::int64_t Minor = 0;
  std::int64_t Build = 0;
  // "%d.%d.%d"
  std::string String() const;
};

struct Namespace {
  std::string Name;
  std::string Description;
  // Name before its last space; empty when Name holds no space.
  std::string ParentName() const;
};

struct Flag {
  std::string Name;
  std::string Description;
  bool HasValue = false;
};

struct Command {
  std::string Namespace;
  std::string Name;
  std::string Alias;
  std::string Description;
  std::string Usage;
  std::optional<std::vector<Flag>> Flags;
  // Namespace, a space and Name, trimmed.
  std::string FullName() const;
  // FullName, and the same built from Alias when Alias is not empty.
  std::vector<std::string> FullNames() const;
};

struct PluginMetadata {
  std::string Name;
  VersionType Version;
  VersionType MinCliVersion;
  std::optional<std::vector<Namespace>> Namespaces;
  std::optional<std::vector<Command>> Commands;
};

// Every plug-in implements this.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual PluginMetadata GetMetadata() = 0;
  // The plug-in's name (GetMetadata().Name); a plug-in whose metadata is
  // costly to build can answer it directly.
  virtual std::string MetadataName() { return GetMetadata().Name; }
  // Runs one command; returns the process's exit status.
  virtual int Run(PluginContext& context, const std::vector<std::string>& args) = 0;
};

// The metadata answer: the compact JSON form of the metadata.
std::string EncodeMetadata(const PluginMetadata& metadata);

// The entry point: argv without the program path. Returns the exit status.
int Start(Plugin& plugin, const std::vector<std::string>& args);

// The host's configuration as a plug-in opened it before Start (to choose
// its locale), its errors held by `errors`.
struct OpenedHostConfig {
  std::shared_ptr<skyloft::configuration::core_config::ReadWriter> config;
  skyloft::configuration::core_config::HeldErrors errors;
};

// As Start, for a plug-in that already opened the host's configuration: a
// command run uses it rather than reading the files again, and the errors
// it held end the run as a load error of GetPluginContext does.
int Start(Plugin& plugin, const std::vector<std::string>& args, OpenedHostConfig host);

// Answers the metadata request or runs a command.
int Run(Plugin& plugin, const std::vector<std::string>& args);

// The context of a command run for the plug-in with the given name.
std::unique_ptr<PluginContext> GetPluginContext(const std::string& plugin_name);
// As above, over an opened configuration; its held errors and every later
// load or save error end the run.
std::unique_ptr<PluginContext> GetPluginContext(const std::string& plugin_name, OpenedHostConfig host);

}  // namespace sdk::plugin
