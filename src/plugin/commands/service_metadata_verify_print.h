#pragma once

#include "plugin/commands/service_metadata_verify_rules.h"
#include "plugin/models/entry.h"

#include <string>
#include <string_view>

namespace plugin::commands {

// The texts service-metadata-verify shows, translated and coloured; names
// from the catalog are shown with their control characters visible.

std::string verifyingText(std::string_view name);
std::string passedText(std::string_view name);
std::string hybridText(std::string_view name);

// The message of a violation.
std::string violationText(const Violation& violation);

// The key/value block of the service with the tree of its children, with
// the description in `language`.
std::string printService(const models::Entry& service, std::string_view language);

}  // namespace plugin::commands
