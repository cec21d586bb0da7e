#include "sdk/plugin/configuration_errors.h"

#include "sdk/platform/console.h"
#include "sdk/platform/files.h"

#include <cstdio>
#include <utility>

namespace sdk::plugin {
namespace {

ConfigurationErrorOutput& Hook() {
  static auto* hook = new ConfigurationErrorOutput;  // never destroyed: std::exit may run after it
  return *hook;
}

}  // namespace

void SetConfigurationErrorOutput(ConfigurationErrorOutput output) { Hook() = std::move(output); }

void WriteConfigurationErrorOutput(const common::Error& err) {
  std::fflush(stdout);
  const ConfigurationErrorOutput& hook = Hook();
  if (!hook) return;
  const std::string text = hook(err);
  if (!text.empty()) platform::WriteAll(platform::kStdout, text);
}

}  // namespace sdk::plugin
