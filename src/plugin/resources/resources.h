#pragma once

#include "sdk/common/error.h"
#include "sdk/resources/embedded.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plugin::resources {

// The plug-in's message catalogs, stored under plugin/i18n/resources/<locale>.all.json.
sdk::common::Result<std::string> Asset(std::string_view name);
std::vector<std::string> AssetNames();

// The stored table (generated at build time).
std::span<const sdk::resources::EmbeddedFile> StoredFiles();

}  // namespace plugin::resources
