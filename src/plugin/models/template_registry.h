#pragma once

#include <string>

namespace plugin::models {

// One entry of the template registry: a template ID and the address of its
// metadata.
struct TemplateRegistry {
  std::string ID;
  std::string URL;

  bool operator==(const TemplateRegistry&) const = default;
};

}  // namespace plugin::models
