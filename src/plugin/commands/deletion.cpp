/*
 * Runs the steps of a destructive command around a callback that makes the actual request, so a
 * caller supplies only its texts and that callback.
 */
#include "plugin/commands/deletion.h"

#include "plugin/errors/composed_error.h"
#include "plugin/errors/model_not_found_error.h"

namespace plugin::commands {

sdk::common::Error confirmAndDelete(sdk::skyloft::terminal::UI& ui, bool force, const DeletionTexts& texts,
                                    const std::function<sdk::common::Error()>& remove) {
  if (!force) {
    sdk::common::Result<bool> confirmed = ui.Confirm(texts.Question + " (yes/no) ");
    // The first test asks whether an answer was read, the second what it was.
    if (!confirmed) return confirmed.error();
    if (!*confirmed) return nullptr;
  }
  ui.Say(texts.Progress);
  if (sdk::common::Error err = remove()) {
    // Recognised by type, not by its text, which may be translated.
    if (!sdk::common::As<errors::ModelNotFoundError>(err)) return err;
    ui.Say(errors::ShownText(err));
    return nullptr;
  }
  ui.Ok();
  if (!texts.Done.empty()) ui.Say(texts.Done);
  return nullptr;
}

}  // namespace plugin::commands
