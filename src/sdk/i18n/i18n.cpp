#include "sdk/i18n/i18n.h"

namespace sdk::i18n {
namespace {

TranslateFunc& Current() {
  static TranslateFunc fn = [](std::string_view id, const common::TemplateArgs& args) {
    return common::Fill(id, args);
  };
  return fn;
}

}  // namespace

std::string T(std::string_view id, const common::TemplateArgs& args) { return Current()(id, args); }

void SetT(TranslateFunc fn) { Current() = std::move(fn); }

}  // namespace sdk::i18n
