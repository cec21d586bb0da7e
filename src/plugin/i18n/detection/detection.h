#pragma once

#include "sdk/common/env/env.h"
#include "sdk/platform/process.h"

#include <functional>
#include <string>
#include <vector>

namespace plugin::i18n::detection {

// Asks for the user's locale. Both operations give the empty text when the
// locale cannot be found.
class Detector {
 public:
  virtual ~Detector() = default;
  // The language part of the locale, for example en.
  virtual std::string DetectLanguage() = 0;
  // The locale as an IETF tag, for example en-US.
  virtual std::string DetectLocale() = 0;
};

// Reads the locale from the environment: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG. The encoding (".UTF-8") and modifier ("@euro") are
// dropped and underscores become hyphens; "C" and "POSIX" give nothing.
// Where none of them is set, the operating system's first locale name is
// taken (Windows keeps the locale there, not in the environment).
class SystemLocaleDetector : public Detector {
 public:
  using SystemNames = std::function<std::vector<std::string>()>;

  // Reads through the given source and system names; by default the
  // program's environment and the operating system's names.
  explicit SystemLocaleDetector(sdk::common::env::Source source = sdk::common::env::Lookup,
                                SystemNames system_names = sdk::platform::SystemLocaleNames);

  std::string DetectLanguage() override;
  std::string DetectLocale() override;

 private:
  sdk::common::env::Source source_;
  SystemNames system_names_;
};

}  // namespace plugin::i18n::detection
