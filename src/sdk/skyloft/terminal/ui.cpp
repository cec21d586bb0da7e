#include "sdk/skyloft/terminal/ui.h"

#include "sdk/i18n/i18n.h"
#include "sdk/platform/console.h"
#include "sdk/skyloft/terminal/color.h"
#include "sdk/skyloft/trace/printer.h"
#include "sdk/skyloft/trace/sanitize.h"

#include <iostream>
#include <string>

namespace sdk::skyloft::terminal {
namespace {

PromptOptions Options(bool hide_input, bool hide_default, bool no_loop) {
  PromptOptions options;
  options.HideInput = hide_input;
  options.HideDefault = hide_default;
  options.NoLoop = no_loop;
  return options;
}

class terminalUI : public UI {
 public:
  terminalUI(std::istream& in, std::ostream& out, int in_fd, bool flush_lines)
      : in_(in), in_fd_(in_fd), out_(out), flushLines_(flush_lines) {}

  common::Result<std::string> Ask(std::string_view message) override {
    return askText(message, Options(false, true, true));
  }

  common::Result<std::string> AskForPassword(std::string_view message) override {
    return askText(message, Options(true, true, true));
  }

  std::unique_ptr<terminal::Prompt> ChoicesPrompt(std::string_view message, std::vector<std::string> choices,
                                                  std::optional<PromptOptions> options) override {
    return std::make_unique<terminal::Prompt>(std::string(message), std::move(choices),
                                              options.value_or(PromptOptions{}), Input{in_, in_fd_}, out_);
  }

  common::Result<bool> Confirm(std::string_view message) override {
    return ConfirmWithDefault(false, message);
  }

  common::Result<bool> ConfirmWithDefault(bool default_value, std::string_view message) override {
    bool answer = default_value;
    if (common::Error err = Prompt(message, Options(false, true, true))->Resolve(&answer)) {
      return common::Fail(err);
    }
    return answer;
  }

  void Failed(std::string_view message) override {
    Say(FailureColor(i18n::T("FAILED")));
    Say(message);
    Say("");
    out_.flush();
    // The trace masks what it records; the message's data is already in the
    // visible form its caller gave it for the terminal.
    trace::Printer& logger = trace::Logger();
    if (!logger.Enabled()) return;
    logger.Print("FAILED");
    logger.Println(trace::Sanitize(message));
  }

  void Ok() override {
    Say(SuccessColor(i18n::T("OK")));
    out_.flush();
  }

  std::unique_ptr<terminal::Prompt> Prompt(std::string_view message,
                                           std::optional<PromptOptions> options) override {
    return std::make_unique<terminal::Prompt>(std::string(message), std::vector<std::string>{},
                                              options.value_or(PromptOptions{}), Input{in_, in_fd_}, out_);
  }

  void Say(std::string_view message) override {
    out_ << message << '\n';
    if (flushLines_) out_.flush();
  }

  common::Result<int> SelectOne(const std::vector<std::string>& choices, std::string_view message) override {
    std::string answer;
    if (common::Error err = ChoicesPrompt(message, choices, Options(false, true, false))->Resolve(&answer)) {
      return common::Fail(err);
    }
    for (size_t i = 0; i < choices.size(); ++i) {
      if (choices[i] == answer) return static_cast<int>(i);
    }
    return -1;
  }

  std::unique_ptr<terminal::Table> Table(std::vector<std::string> headers) override {
    return NewTable(out_, std::move(headers));
  }

  void Warn(std::string_view message) override { Say(WarningColor(message)); }

  std::ostream& Writer() override { return out_; }

 private:
  common::Result<std::string> askText(std::string_view message, PromptOptions options) {
    std::string answer;
    if (common::Error err = Prompt(message, std::move(options))->Resolve(&answer)) return common::Fail(err);
    return answer;
  }

  std::istream& in_;
  int in_fd_;
  std::ostream& out_;
  bool flushLines_;
};

}  // namespace

std::unique_ptr<UI> NewUI(std::istream& in, std::ostream& out, int in_fd, int out_fd) {
  return std::make_unique<terminalUI>(in, out, in_fd, out_fd < 0 || platform::IsTerminal(out_fd));
}

// On this platform consoles interpret colour sequences, so standard output
// is used as it is.
std::unique_ptr<UI> NewStdUI() { return NewUI(std::cin, std::cout, platform::kStdin, platform::kStdout); }

}  // namespace sdk::skyloft::terminal
