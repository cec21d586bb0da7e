#include <string>
#include <vector>

#include "catalog_plugin.h"
#include "plugin/i18n/detection/detection.h"
#include "plugin/i18n/i18n.h"
#include "sdk/i18n/i18n.h"
#include "sdk/skyloft/configuration/config_helpers/config_helpers.h"

int main(int argc, char** argv) {
  sdk::skyloft::configuration::config_helpers::SkyloftTmpDir();
  sdk::i18n::Init();
  plugin::i18n::detection::SystemLocaleDetector detector;
  // TODO(issue-3): read the host's locale through NewCoreConfig once the repository lands.
  plugin::i18n::SetT(plugin::i18n::InitForHostLocale("", detector));
  catalog::InitCommandHelp();
  catalog::CatalogPlugin plugin;
  return sdk::plugin::Start(plugin, std::vector<std::string>(argv + 1, argv + argc));
}
