#pragma once

#include "sdk/common/fill.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::i18n {

// A translation function: message id (the English text) and named arguments
// to the translated, filled text.
using TranslateFunc = std::function<std::string(std::string_view id, const common::TemplateArgs& args)>;

// The framework's translation function. Set during start-up only.
std::string T(std::string_view id, const common::TemplateArgs& args = {});

// Installs the framework's translation function.
void SetT(TranslateFunc fn);

// Start-up: loads the English framework catalog and sets T to English.
void Init();

// The framework's translation function for the first of the locales that
// has a catalog ("en_US" stops the search at once); English when none has.
// Chinese regional forms: zh-cn and zh-sg read zh-hans, zh-hk and zh-tw zh-hant.
TranslateFunc Tfunc(const std::vector<std::string>& locales);

// The text in lower case with every underscore replaced by a hyphen.
std::string normalizeLocale(std::string_view locale);

// Normalised locale of every framework catalog to its stored path.
std::map<std::string, std::string> supportedLocales();

// Loads the catalog stored under path; damaged stored data stops the process.
void loadAsset(const std::string& path);

}  // namespace sdk::i18n
