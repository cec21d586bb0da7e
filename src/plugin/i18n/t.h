#pragma once

#include "sdk/common/fill.h"

#include <string>
#include <string_view>

namespace plugin::i18n {

// The plug-in's translation function: the message id (the English text) to
// the text of the user's catalog, its {{.Name}} placeholders filled from
// args. Set during start-up only (SetT in plugin/i18n/i18n.h).
std::string T(std::string_view id, const sdk::common::TemplateArgs& args = {});

}  // namespace plugin::i18n
