/*
 * Serves the stored catalogs by name and lists their names, both from the StoredFiles table.
 */
#include "plugin/resources/resources.h"

namespace plugin::resources {

sdk::common::Result<std::string> Asset(std::string_view name) {
  return sdk::resources::ReadEmbedded(StoredFiles(), name);
}

std::vector<std::string> AssetNames() { return sdk::resources::EmbeddedNames(StoredFiles()); }

}  // namespace plugin::resources
