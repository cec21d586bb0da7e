#include "plugin/commands/deletion.h"

#include "plugin/errors/composed_error.h"
#include "plugin/errors/model_not_found_error.h"
#include "plugin/i18n/t.h"

#include <nlohmann/json.hpp>

namespace plugin::commands {

namespace {

void reportDeleted(output::Report& report, const DeletedRecord& record, bool existed) {
  if (!report.JSON()) return;
  nlohmann::ordered_json thing = nlohmann::ordered_json::object();
  thing[std::string(record.Field)] = record.Value;
  nlohmann::ordered_json result = nlohmann::ordered_json::object();
  result[std::string(record.Key)] = std::move(thing);
  result["existed"] = existed;
  report.SetResult(std::move(result));
}

}  // namespace

sdk::common::Error confirmAndDelete(sdk::skyloft::terminal::UI& ui, bool force, const DeletionTexts& texts,
                                    output::Report& report, const DeletedRecord& record,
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
    reportDeleted(report, record, false);
    ui.Say(errors::ShownText(err));
    return nullptr;
  }
  reportDeleted(report, record, true);
  ui.Ok();
  if (!texts.Done.empty()) ui.Say(texts.Done);
  return nullptr;
}

}  // namespace plugin::commands
