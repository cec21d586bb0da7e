/*
 * Sorts the UI calls into three groups. Plain questions return the shared
 * ErrConfirmationNeedsForce at once, and messages are dropped. Calls that must hand back an
 * object, a prompt or a table, go to an inner UI built over this object's own null streams.
 */
#include "plugin/output/quiet_ui.h"

#include "plugin/output/report.h"

namespace plugin::output {

namespace terminal = sdk::skyloft::terminal;
using sdk::common::Fail;
using sdk::common::Result;

// The streams are declared before inner_, so they exist when it is built over them and are
// destroyed after it. A stream with a null buffer starts in the bad state: reads fail and writes
// are discarded.
QuietUI::QuietUI() : inner_(terminal::NewUI(nothing_in_, nowhere_)) {}

Result<std::string> QuietUI::Ask(std::string_view) { return Fail(ErrConfirmationNeedsForce); }
Result<std::string> QuietUI::AskForPassword(std::string_view) { return Fail(ErrConfirmationNeedsForce); }
std::unique_ptr<terminal::Prompt> QuietUI::ChoicesPrompt(std::string_view message, std::vector<std::string> choices,
                                                         std::optional<terminal::PromptOptions> options) {
  return inner_->ChoicesPrompt(message, std::move(choices), std::move(options));
}
Result<bool> QuietUI::Confirm(std::string_view) { return Fail(ErrConfirmationNeedsForce); }
Result<bool> QuietUI::ConfirmWithDefault(bool, std::string_view) { return Fail(ErrConfirmationNeedsForce); }
void QuietUI::Failed(std::string_view) {}
void QuietUI::Ok() {}
std::unique_ptr<terminal::Prompt> QuietUI::Prompt(std::string_view message,
                                                  std::optional<terminal::PromptOptions> options) {
  return inner_->Prompt(message, std::move(options));
}
void QuietUI::Say(std::string_view) {}
Result<int> QuietUI::SelectOne(const std::vector<std::string>&, std::string_view) {
  return Fail(ErrConfirmationNeedsForce);
}
std::unique_ptr<terminal::Table> QuietUI::Table(std::vector<std::string> headers) {
  return inner_->Table(std::move(headers));
}
void QuietUI::Warn(std::string_view) {}
std::ostream& QuietUI::Writer() { return nowhere_; }

}  // namespace plugin::output
