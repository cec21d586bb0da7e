#pragma once

#include "sdk/common/error.h"
#include "sdk/common/fill.h"
#include "sdk/i18n/i18n.h"
#include "sdk/resources/embedded.h"

#include <span>
#include <string>
#include <string_view>

namespace sdk::i18n {

// The process's store of loaded catalogs, keyed by locale tag (fr-fr,
// zh-hans, ja-ja). Both translation functions read it; catalogs are added
// during start-up only.

// The tag of a catalog file name: the locale before ".all.json" (and after
// the last path separator), lower case, underscores as hyphens.
std::string LocaleTagOfFile(std::string_view file_name);

// Parses a catalog (a JSON array of {"id", "translation"} objects) and adds
// its entries under tag. Loading the same catalog again changes nothing.
common::Error LoadCatalog(std::string_view tag, std::string_view json);

// Adds a table built into the executable (sorted by id) under tag, used in
// place. Adding the same table again changes nothing.
void UseCatalogTable(std::string_view tag, const resources::CatalogTable& table);

// Adds a stored catalog under tag: its built-in table when it has one, else
// its decompressed JSON.
common::Error LoadEmbeddedCatalog(std::string_view tag, const resources::EmbeddedFile& file);

// Translates id with the entries under tag: the id itself when there is no
// entry; a text holding "{{" is filled with args; an empty result gives the id.
std::string Translate(std::string_view tag, std::string_view id, const common::TemplateArgs& args);

// The translation function bound to tag.
TranslateFunc TranslationFunc(std::string tag);

}  // namespace sdk::i18n
