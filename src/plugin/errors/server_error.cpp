#include "plugin/errors/server_error.h"

#include "plugin/i18n/t.h"
#include "sdk/common/rest/client.h"

namespace plugin::errors {

std::string ServerError::Error() const {
  return i18n::T("Error response from server.\nStatus code: {{.StatusCode}}\nDescription: {{.Message}}.",
                 {{"StatusCode", std::to_string(StatusCode)}, {"Message", Message}});
}

sdk::common::Error NewServerError(int status_code, std::string message) {
  // A server's text can be of any size; the error keeps what it shows.
  if (message.size() > sdk::common::rest::kBodyExcerptBytes)
    message = sdk::common::rest::BodyExcerpt(message);
  return std::make_shared<const ServerError>(status_code, std::move(message));
}

}  // namespace plugin::errors
