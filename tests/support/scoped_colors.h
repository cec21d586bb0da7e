#pragma once

#include "sdk/skyloft/terminal/color.h"
#include "support/scoped_env.h"

#include <string>

namespace support {

// Switches colours on or off for one test through SKYLOFT_COLOR and puts
// the previous environment and decision back afterwards.
class ScopedColors {
 public:
  explicit ScopedColors(bool on) {
    saved_setting_ = sdk::skyloft::terminal::UserAskedForColors();
    env_.Set("SKYLOFT_COLOR", on ? "true" : "false");
    sdk::skyloft::terminal::SetUserAskedForColors("");
    sdk::skyloft::terminal::InitColorSupport();
  }
  ~ScopedColors() {
    env_.Restore();
    sdk::skyloft::terminal::SetUserAskedForColors(saved_setting_);
    sdk::skyloft::terminal::InitColorSupport();
  }

 private:
  ScopedEnv env_;
  std::string saved_setting_;
};

}  // namespace support
