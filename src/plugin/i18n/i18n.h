#pragma once

#include "plugin/i18n/detection/detection.h"
#include "plugin/i18n/t.h"
#include "sdk/common/error.h"
#include "sdk/common/fill.h"
#include "sdk/i18n/i18n.h"
#include "sdk/skyloft/configuration/core_config/core_config.h"

#include <array>
#include <string>
#include <string_view>

namespace plugin::i18n {

// Installs the plug-in's translation function.
void SetT(sdk::i18n::TranslateFunc fn);

// The locales the plug-in has catalogs for, in the order the choice by
// language tries them (the Japanese catalog is named ja_JA).
inline constexpr std::array<std::string_view, 10> SUPPORTED_LOCALES = {
    "de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JA", "ko_KR", "pt_BR", "zh_Hans", "zh_Hant"};

// Where the catalogs are stored: plugin/i18n/resources.
std::string resourcePath();

// The translation function for the user: the host's locale when it is set,
// else the detected locale, else the detected language, else en_US. A host
// locale without a catalog of its own (ja_JP, fr_fr, xx_YY) goes through the
// same locale and language rules, then detection, so start-up never fails.
sdk::i18n::TranslateFunc Init(sdk::skyloft::configuration::core_config::Reader& config,
                              detection::Detector& detector);

// The translation function of that locale's catalog (exact, case-sensitive
// name); an error when the plug-in has no catalog of that name.
sdk::common::Result<sdk::i18n::TranslateFunc> InitWithLocale(const std::string& locale);

// Loads the catalog of the locale into the translation store.
sdk::common::Error loadFromAsset(const std::string& locale);

// The supported locale matching the detected one (letter case ignored;
// zh_cn and zh_sg give zh_Hans, zh_hk and zh_tw zh_Hant), else "".
std::string supportedLocale(std::string_view detected);
// The first hyphen replaced by an underscore, in lower case.
std::string normailizeLocale(std::string_view locale);
// The first supported locale of a two-letter language (zh gives zh_Hans), else "".
std::string defaultLocaleForLang(std::string_view language);

}  // namespace plugin::i18n
