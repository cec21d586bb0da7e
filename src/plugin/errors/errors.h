#pragma once

#include <string>

#include "sdk/common/error.h"

namespace plugin::errors {

// The one value a command returns from Run when its positional arguments do
// not fit its usage; recognised by identity, not by its text.
extern const sdk::common::Error ErrInvalidUsage;

// A broker, offering, template or service that does not exist. Message is
// already translated by whoever builds the error; it is the error's text.
class ModelNotFoundError : public sdk::common::ErrorValue {
 public:
  explicit ModelNotFoundError(std::string message) : Message(std::move(message)) {}
  std::string Error() const override { return Message; }

  const std::string Message;
};

}  // namespace plugin::errors
