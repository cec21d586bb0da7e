#pragma once

#include "sdk/common/error.h"

namespace plugin::errors {

// The one value a command returns from Run when its positional arguments do
// not fit its usage; recognised by identity, not by its text.
extern const sdk::common::Error ErrInvalidUsage;

}  // namespace plugin::errors
