#pragma once

#include "sdk/skyloft/terminal/color.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace support {

// Switches colours on or off for one test through SKYLOFT_COLOR and puts
// the previous environment and decision back afterwards.
class ScopedColors {
 public:
  explicit ScopedColors(bool on) {
    if (const char* v = std::getenv("SKYLOFT_COLOR")) saved_ = v;
    saved_setting_ = sdk::skyloft::terminal::UserAskedForColors();
    setenv("SKYLOFT_COLOR", on ? "true" : "false", 1);
    sdk::skyloft::terminal::SetUserAskedForColors("");
    sdk::skyloft::terminal::InitColorSupport();
  }
  ~ScopedColors() {
    if (saved_) {
      setenv("SKYLOFT_COLOR", saved_->c_str(), 1);
    } else {
      unsetenv("SKYLOFT_COLOR");
    }
    sdk::skyloft::terminal::SetUserAskedForColors(saved_setting_);
    sdk::skyloft::terminal::InitColorSupport();
  }

 private:
  std::optional<std::string> saved_;
  std::string saved_setting_;
};

}  // namespace support
