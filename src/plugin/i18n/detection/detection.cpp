/*
 * Works out the user's locale by a chain of fallbacks, from the environment to the system's names,
 * then trims and rewrites the text. DetectLanguage runs the whole of DetectLocale again and keeps
 * the part before the first separator.
 */
#include "plugin/i18n/detection/detection.h"


namespace plugin::i18n::detection {

SystemLocaleDetector::SystemLocaleDetector(sdk::common::env::Source source, SystemNames system_names)
    : source_(std::move(source)), system_names_(std::move(system_names)) {}

std::string SystemLocaleDetector::DetectLocale() {
  std::string value;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> v = source_(name);
    if (v && !v->empty()) {
      value = std::move(*v);
      break;
    }
  }
  if (value.empty() && system_names_) {
    for (std::string& name : system_names_()) {
      if (!name.empty()) {
        value = std::move(name);
        break;
      }
    }
  }
  // The cut comes before the test for C, so "C.UTF-8" also gives the empty text, while
  // "de_DE@euro" ends as "de-DE".
  size_t cut = value.find_first_of(".@");
  if (cut != std::string::npos) value.resize(cut);
  if (value == "C" || value == "POSIX") return "";
  for (char& c : value) {
    if (c == '_') c = '-';
  }
  return value;
}

std::string SystemLocaleDetector::DetectLanguage() {
  std::string locale = DetectLocale();
  size_t cut = locale.find_first_of("-_");
  return cut == std::string::npos ? locale : locale.substr(0, cut);
}

}  // namespace plugin::i18n::detection
