#include <string>
#include <vector>

#include "catalog_plugin.h"
#include "sdk/skyloft/configuration/config_helpers/config_helpers.h"

int main(int argc, char** argv) {
  sdk::skyloft::configuration::config_helpers::SkyloftTmpDir();
  catalog::CatalogPlugin plugin;
  return sdk::plugin::Start(plugin, std::vector<std::string>(argv + 1, argv + argc));
}
