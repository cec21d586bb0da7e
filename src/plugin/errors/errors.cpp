/*
 * Defines the shared usage error; another error with equal text is not it.
 */
#include "plugin/errors/errors.h"

namespace plugin::errors {

const sdk::common::Error ErrInvalidUsage = sdk::common::NewError("invalid usage");

}  // namespace plugin::errors
