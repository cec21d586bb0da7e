#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace plugin::commands {

// The values of the records commands put in the JSON document.

// A text as it came, or null when it is empty: an optional value that is
// absent reads as null, never as "".
nlohmann::ordered_json textOrNull(const std::string& text);

}  // namespace plugin::commands
