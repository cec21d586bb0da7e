#pragma once

#include "plugin/output/report.h"
#include "sdk/common/error.h"
#include "sdk/skyloft/terminal/ui.h"

#include <functional>
#include <string>
#include <string_view>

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

// What the JSON document of a deletion names the thing by:
// {Key: {Field: Value}, "existed": true|false}.
struct DeletedRecord {
  std::string_view Key;
  std::string_view Field;
  std::string_view Value;
};

// The steps of a destructive command after its login check: the question
// (unless `force`), the progress message, `remove`, then OK and the done
// message. A declined question ends the command with success and no
// request; when the input ended before an answer the error says so and
// names -f, and any other prompt error is returned as it is. A
// ModelNotFoundError from `remove` is said and counts as success (the thing
// is gone); any other error is returned. After a request that succeeded or
// found nothing, `report` gets `record`, with "existed" false in the second
// case.
sdk::common::Error confirmAndDelete(sdk::skyloft::terminal::UI& ui, bool force, const DeletionTexts& texts,
                                    output::Report& report, const DeletedRecord& record,
                                    const std::function<sdk::common::Error()>& remove);

}  // namespace plugin::commands
