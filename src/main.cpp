#include "catalog_plugin.h"

#include "plugin/i18n/detection/detection.h"
#include "plugin/i18n/i18n.h"
#include "sdk/common/memory_reserve.h"
#include "sdk/i18n/i18n.h"
#include "sdk/platform/console.h"
#include "sdk/platform/files.h"
#include "sdk/platform/process.h"
#include "sdk/skyloft/configuration/config_helpers/config_helpers.h"
#include "sdk/skyloft/configuration/core_config/core_config.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

int Main(int argc, char** argv) {
  std::vector<std::string> args = sdk::platform::StartProcess(argc, argv);
  sdk::skyloft::configuration::config_helpers::SkyloftTmpDir();
  catalog::InitConfigurationErrorOutput();

  // Framework texts start in English; a command run switches them to the host's locale.
  sdk::i18n::Init();
  // Plug-in texts follow the host's locale, else the system's. Reading the
  // host's file must not stop the metadata answer, so its errors are held
  // here; a command run reports them and reuses the loaded configuration.
  sdk::plugin::OpenedHostConfig host;
  host.config = sdk::skyloft::configuration::core_config::NewCoreConfig(host.errors.Handler());
  {
    plugin::i18n::detection::SystemLocaleDetector detector;
    plugin::i18n::SetT(plugin::i18n::Init(*host.config, detector));
  }
  catalog::InitCommandHelp();

  catalog::CatalogPlugin plugin;
  return sdk::plugin::Start(plugin, std::move(args), std::move(host));
}

}  // namespace

int main(int argc, char** argv) {
  sdk::common::KeepMemoryInReserve();
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // What was printed so far goes out first; the line itself needs no memory.
    std::fflush(stdout);
    sdk::platform::WriteAll(sdk::platform::kStderr, sdk::common::kOutOfMemoryText);
    sdk::platform::WriteAll(sdk::platform::kStderr, "\n");
    return 1;
  }
}
