// A plug-in context for unit tests of the catalog clients and commands: the
// shared fake, logged in, with the real settings store over a file in a
// temporary directory.
#pragma once

#include "sdk/plugin/plugin_config_store.h"
#include "support/fake_context.h"
#include "support/temp_dir.h"

#include <memory>
#include <string>

namespace plugin::fakes {

class FakeContext : public support::FakeContext {
 public:
  FakeContext() {
    uaa_token = "bearer old-token";
    plugin_directory = dir_.path();
    config = sdk::plugin::NewPluginConfig(dir_.Path("config.json"));
    plugin_config = config.get();
  }

  // The settings file's text.
  std::string ConfigFileText() const { return support::ReadFile(dir_.Path("config.json")).value_or(""); }

  std::unique_ptr<sdk::plugin::PluginConfig> config;

 private:
  support::TempDir dir_;
};

}  // namespace plugin::fakes
