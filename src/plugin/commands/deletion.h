#pragma once

#include "sdk/common/error.h"
#include "sdk/skyloft/terminal/ui.h"

#include <functional>
#include <string>

namespace plugin::commands {

// The texts of one destructive command, translated and filled.
struct DeletionTexts {
  // Asked, followed by " (yes/no) ", unless the command is forced.
  std::string Question;
  // Said right before the request.
  std::string Progress;
  // Said after OK; nothing when empty.
  std::string Done;
};

// The steps of a destructive command after its login check: the question
// (unless `force`), the progress message, `remove`, then OK and the done
// message. A declined question ends the command with success and no
// request; when the input ended before an answer the error says so and
// names -f, and any other prompt error is returned as it is. A ModelNotFoundError from `remove` is said and
// counts as success (the thing is gone); any other error is returned.
sdk::common::Error confirmAndDelete(sdk::skyloft::terminal::UI& ui, bool force, const DeletionTexts& texts,
                                    const std::function<sdk::common::Error()>& remove);

}  // namespace plugin::commands
