#include "plugin/i18n/i18n.h"

namespace plugin::i18n {
namespace {

sdk::i18n::TranslateFunc& Current() {
  static sdk::i18n::TranslateFunc fn = [](std::string_view id, const sdk::common::TemplateArgs& args) {
    return sdk::common::Fill(id, args);
  };
  return fn;
}

}  // namespace

std::string T(std::string_view id, const sdk::common::TemplateArgs& args) { return Current()(id, args); }

void SetT(sdk::i18n::TranslateFunc fn) { Current() = std::move(fn); }

}  // namespace plugin::i18n
