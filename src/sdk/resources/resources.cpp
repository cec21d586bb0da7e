/*
 * Binds the generic embedded-file functions to the table StoredFiles supplies, keeping no state.
 */
#include "sdk/resources/resources.h"

namespace sdk::resources {

common::Result<std::string> Asset(std::string_view name) { return ReadEmbedded(StoredFiles(), name); }

std::vector<std::string> AssetNames() { return EmbeddedNames(StoredFiles()); }

}  // namespace sdk::resources
