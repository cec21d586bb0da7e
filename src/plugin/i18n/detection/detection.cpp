#include "plugin/i18n/detection/detection.h"

#include <cstdlib>

namespace plugin::i18n::detection {

SystemLocaleDetector::SystemLocaleDetector() : getenv_([](const char* name) { return std::getenv(name); }) {}

SystemLocaleDetector::SystemLocaleDetector(Getenv getenv) : getenv_(std::move(getenv)) {}

std::string SystemLocaleDetector::DetectLocale() {
  std::string value;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = getenv_(name);
    if (v != nullptr && *v != '\0') {
      value = v;
      break;
    }
  }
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
