#pragma once

#include <string>
#include <string_view>

#include "sdk/common/fill.h"
#include "sdk/i18n/i18n.h"

namespace plugin::i18n {

// The plug-in's translation function. Set during start-up only.
std::string T(std::string_view id, const sdk::common::TemplateArgs& args = {});

// Installs the plug-in's translation function.
void SetT(sdk::i18n::TranslateFunc fn);

}  // namespace plugin::i18n
