#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "sdk/common/fill.h"

namespace sdk::i18n {

// A translation function: message id (the English text) and named arguments
// to the translated, filled text.
using TranslateFunc = std::function<std::string(std::string_view id, const common::TemplateArgs& args)>;

// The framework's translation function. Set during start-up only.
std::string T(std::string_view id, const common::TemplateArgs& args = {});

// Installs the framework's translation function.
void SetT(TranslateFunc fn);

}  // namespace sdk::i18n
