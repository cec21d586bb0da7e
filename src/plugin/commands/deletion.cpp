#include "plugin/commands/deletion.h"

#include "plugin/errors/composed_error.h"
#include "plugin/errors/model_not_found_error.h"
#include "plugin/i18n/t.h"

namespace plugin::commands {

sdk::common::Error confirmAndDelete(sdk::skyloft::terminal::UI& ui, bool force, const DeletionTexts& texts,
                                    const std::function<sdk::common::Error()>& remove) {
  if (!force) {
    sdk::common::Result<bool> confirmed = ui.Confirm(texts.Question + " (yes/no) ");
    if (!confirmed) {
      // Nothing to answer with (a pipe, the null device, Ctrl-D): say how to
      // run without the question rather than the bare end of input.
      auto unread = sdk::common::As<sdk::skyloft::terminal::InputReadError>(confirmed.error());
      if (unread && unread->InputEnded()) {
        return sdk::common::NewError(i18n::T(
            "No answer was given: the input ended. Run the command again with -f to go ahead without a "
            "question."));
      }
      return confirmed.error();
    }
    if (!*confirmed) return nullptr;
  }
  ui.Say(texts.Progress);
  if (sdk::common::Error err = remove()) {
    if (!sdk::common::As<errors::ModelNotFoundError>(err)) return err;
    ui.Say(errors::ShownText(err));
    return nullptr;
  }
  ui.Ok();
  if (!texts.Done.empty()) ui.Say(texts.Done);
  return nullptr;
}

}  // namespace plugin::commands
