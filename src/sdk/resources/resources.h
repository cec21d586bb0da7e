#pragma once

#include "sdk/common/error.h"
#include "sdk/resources/embedded.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::resources {

// The framework's message catalogs, stored under i18n/resources/<locale>.all.json.
common::Result<std::string> Asset(std::string_view name);
std::vector<std::string> AssetNames();

// The stored table (generated at build time).
std::span<const EmbeddedFile> StoredFiles();

}  // namespace sdk::resources
