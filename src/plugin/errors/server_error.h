#pragma once

#include "sdk/common/error.h"

#include <string>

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

sdk::common::Error NewServerError(int status_code, std::string message);

}  // namespace plugin::errors
