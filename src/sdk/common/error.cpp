/*
 * Builds plain text errors and reads them back, with null as no error.
 */
#include "sdk/common/error.h"

namespace sdk::common {

Error NewError(std::string text) { return std::make_shared<TextError>(std::move(text)); }

std::string ErrorText(const Error& err) { return err ? err->Error() : std::string(); }

}  // namespace sdk::common
