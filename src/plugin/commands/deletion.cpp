#include "plugin/commands/deletion.h"

#include "plugin/errors/composed_error.h"
#include "plugin/errors/model_not_found_error.h"

namespace plugin::commands {

sdk::common::Result<bool> confirmDeletion(sdk::skyloft::terminal::UI& ui, bool force,
                                          const std::string& question) {
  if (force) return true;
  return ui.Confirm(question + " (yes/no) ");
}

bool saidNotFound(sdk::skyloft::terminal::UI& ui, const sdk::common::Error& err) {
  if (!sdk::common::As<errors::ModelNotFoundError>(err)) return false;
  ui.Say(errors::ShownText(err));
  return true;
}

}  // namespace plugin::commands
