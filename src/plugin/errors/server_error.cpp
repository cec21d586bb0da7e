/*
 * Turns a status code and message into an error. NewServerError shortens the message once, at
 * creation, while Error translates and fills in the text on each call.
 */
#include "plugin/errors/server_error.h"

#include "plugin/i18n/t.h"
#include "sdk/common/rest/client.h"

namespace plugin::errors {

std::string ServerError::Error() const {
  return i18n::T("Error response from server.\nStatus code: {{.StatusCode}}\nDescription: {{.Message}}.",
                 {{"StatusCode", std::to_string(StatusCode)}, {"Message", Message}});
}

sdk::common::Error NewServerError(int status_code, std::string_view message) {
  return std::make_shared<const ServerError>(status_code, sdk::common::rest::BodyExcerpt(message));
}

}  // namespace plugin::errors
