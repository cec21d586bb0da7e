#pragma once

#include "sdk/common/error.h"

#include <string>

namespace plugin::errors {

// Marks an error whose text the plug-in composed for the terminal: the data
// in it (names, kinds, locations, a service block) is already in a visible
// form and its colour sequences are the plug-in's own, so it is shown as it
// is. The text of any other error may hold bytes from a server or a file (a
// service's message, a decoder's description) and is shown through
// ShownText.
class Composed {
 public:
  virtual ~Composed() = default;
};

// A plain error with a composed text.
sdk::common::Error NewComposedError(std::string text);

// A ModelNotFoundError whose message is composed (it names the thing in
// EntityNameColor).
sdk::common::Error NewComposedModelNotFoundError(std::string message);

// The error's text as the terminal shows it: a composed text as it is, any
// other with its control characters in a visible form (strings::Printable).
// In both, the password of a URL's user part is masked.
std::string ShownText(const sdk::common::Error& err);

}  // namespace plugin::errors
