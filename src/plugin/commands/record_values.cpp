#include "plugin/commands/record_values.h"

#include <nlohmann/json.hpp>

namespace plugin::commands {

nlohmann::ordered_json textOrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
}

}  // namespace plugin::commands
