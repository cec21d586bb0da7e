#pragma once

#include "sdk/skyloft/terminal/ui.h"

#include <istream>
#include <memory>
#include <ostream>

namespace plugin::output {

// The UI of a JSON mode run: standard output holds only the document, so
// every text, banner and table goes nowhere, and a question fails with
// ErrConfirmationNeedsForce before anything is read or sent.
class QuietUI : public sdk::skyloft::terminal::UI {
 public:
  QuietUI();

  sdk::common::Result<std::string> Ask(std::string_view message) override;
  sdk::common::Result<std::string> AskForPassword(std::string_view message) override;
  std::unique_ptr<sdk::skyloft::terminal::Prompt> ChoicesPrompt(
      std::string_view message, std::vector<std::string> choices,
      std::optional<sdk::skyloft::terminal::PromptOptions> options) override;
  sdk::common::Result<bool> Confirm(std::string_view message) override;
  sdk::common::Result<bool> ConfirmWithDefault(bool default_value, std::string_view message) override;
  void Failed(std::string_view message) override;
  void Ok() override;
  std::unique_ptr<sdk::skyloft::terminal::Prompt> Prompt(
      std::string_view message, std::optional<sdk::skyloft::terminal::PromptOptions> options) override;
  void Say(std::string_view message) override;
  sdk::common::Result<int> SelectOne(const std::vector<std::string>& choices, std::string_view message) override;
  std::unique_ptr<sdk::skyloft::terminal::Table> Table(std::vector<std::string> headers) override;
  void Warn(std::string_view message) override;
  std::ostream& Writer() override;

 private:
  std::istream nothing_in_{nullptr};
  std::ostream nowhere_{nullptr};
  std::unique_ptr<sdk::skyloft::terminal::UI> inner_;  // over the two streams above
};

}  // namespace plugin::output
