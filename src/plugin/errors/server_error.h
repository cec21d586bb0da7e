#pragma once

#include "sdk/common/error.h"

#include <string>
#include <string_view>

namespace plugin::errors {

// The error a catalog service's error answer becomes.
class ServerError : public sdk::common::ErrorValue {
 public:
  ServerError(int status_code, std::string message) : StatusCode(status_code), Message(std::move(message)) {}

  // The translated "Error response from server." text with both fields.
  std::string Error() const override;

  const int StatusCode;
  const std::string Message;
};

// The message is kept as an error text shows a body: a long one is cut to
// its first 4 KiB with a note of what was left out.
sdk::common::Error NewServerError(int status_code, std::string_view message);

}  // namespace plugin::errors
