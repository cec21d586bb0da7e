#include "plugin/errors/composed_error.h"

#include "plugin/errors/model_not_found_error.h"
#include "sdk/common/strings/strings.h"
#include "sdk/skyloft/trace/sanitize.h"

#include <memory>

namespace plugin::errors {
namespace {

class composedError : public sdk::common::TextError, public Composed {
 public:
  using TextError::TextError;
};

// Keeps ModelNotFoundError as a base, so code that looks for that kind still finds it.
class composedModelNotFoundError : public ModelNotFoundError, public Composed {
 public:
  using ModelNotFoundError::ModelNotFoundError;
};

}  // namespace

sdk::common::Error NewComposedError(std::string text) {
  return std::make_shared<const composedError>(std::move(text));
}

sdk::common::Error NewComposedModelNotFoundError(std::string message) {
  return std::make_shared<const composedModelNotFoundError>(std::move(message));
}

std::string ShownText(const sdk::common::Error& err) {
  if (!err) return {};
  // A URL's password (a broker_url echoed by a service, an endpoint in a
  // transport's error) is never shown.
  std::string text = sdk::skyloft::trace::MaskURLPasswords(err->Error());
  if (sdk::common::As<Composed>(err)) return text;
  return sdk::common::strings::Printable(text);
}

}  // namespace plugin::errors
