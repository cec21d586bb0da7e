#pragma once

#include "sdk/common/error.h"

#include <memory>
#include <string>

namespace plugin::errors {

// A broker, offering, template or service that does not exist. Delete
// commands recognise it by kind (sdk::common::As) and treat it as done.
class ModelNotFoundError : public sdk::common::ErrorValue {
 public:
  // `message` is already translated by whoever builds the error.
  explicit ModelNotFoundError(std::string message) : Message(std::move(message)) {}

  std::string Error() const override { return Message; }

  const std::string Message;
};

inline sdk::common::Error NewModelNotFoundError(std::string message) {
  return std::make_shared<const ModelNotFoundError>(std::move(message));
}

}  // namespace plugin::errors
