#include "sdk/skyloft/terminal/ui.h"

#include "sdk/i18n/i18n.h"
#include "sdk/platform/console.h"
#include "sdk/skyloft/terminal/color.h"
#include "sdk/skyloft/trace/printer.h"
#include "sdk/skyloft/trace/sanitize.h"

#include <cstdio>
#include <istream>
#include <ostream>
#include <streambuf>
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

// Standard input through the C library's stream, read a character at a
// time so that nothing past an answer is taken from a pipe.
class stdinBuffer : public std::streambuf {
 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const int c = std::getc(stdin);
    if (c == EOF) return traits_type::eof();
    ch_ = static_cast<char>(c);
    setg(&ch_, &ch_, &ch_ + 1);
    return traits_type::to_int_type(ch_);
  }

 private:
  char ch_ = 0;
};

// Made at the first prompt: a run that asks nothing sets up no stream.
std::istream& StandardInput() {
  static stdinBuffer buffer;
  static std::istream in(&buffer);
  return in;
}

class terminalUI : public UI {
 public:
  // in null: standard input, made when first read.
  terminalUI(std::istream* in, common::output::Output& out, int in_fd, bool out_console, bool flush_lines)
      : in_(in), in_fd_(in_fd), out_(out), outConsole_(out_console), flushLines_(flush_lines) {}
  terminalUI(std::istream& in, std::unique_ptr<common::output::Output> out, int in_fd, bool out_console,
             bool flush_lines)
      : terminalUI(&in, *out, in_fd, out_console, flush_lines) {
    own_out_ = std::move(out);
  }

  common::Result<std::string> Ask(std::string_view message) override {
    return askText(message, Options(false, true, true));
  }

  common::Result<std::string> AskForPassword(std::string_view message) override {
    return askText(message, Options(true, true, true));
  }

  std::unique_ptr<terminal::Prompt> ChoicesPrompt(std::string_view message, std::vector<std::string> choices,
                                                  std::optional<PromptOptions> options) override {
    return std::make_unique<terminal::Prompt>(std::string(message), std::move(choices),
                                              options.value_or(PromptOptions{}), Input{in(), in_fd_},
                                              out_.Stream(), outConsole_);
  }

  common::Result<bool> Confirm(std::string_view message) override {
    return ConfirmWithDefault(false, message);
  }

  common::Result<bool> ConfirmWithDefault(bool default_value, std::string_view message) override {
    // An empty answer leaves this variable untouched because Required is false, which is how the
    // default gets returned.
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
    out_.Flush();
    // The trace masks what it records; the message's data is already in the
    // visible form its caller gave it for the terminal.
    trace::Printer& logger = trace::Logger();
    if (!logger.Enabled()) return;
    logger.Print("FAILED");
    logger.Println(trace::Sanitize(message));
  }

  void Ok() override {
    Say(SuccessColor(i18n::T("OK")));
    out_.Flush();
  }

  std::unique_ptr<terminal::Prompt> Prompt(std::string_view message,
                                           std::optional<PromptOptions> options) override {
    return std::make_unique<terminal::Prompt>(std::string(message), std::vector<std::string>{},
                                              options.value_or(PromptOptions{}), Input{in(), in_fd_},
                                              out_.Stream(), outConsole_);
  }

  void Say(std::string_view message) override {
    std::string line;
    line.reserve(message.size() + 1);
    line.append(message).push_back('\n');
    out_.Write(line);
    if (flushLines_) out_.Flush();
  }

  common::Result<int> SelectOne(const std::vector<std::string>& choices, std::string_view message) override {
    std::string answer;
    // NoLoop is false here, unlike in the other questions, so a bad choice is asked again and not
    // returned as an error.
    if (common::Error err = ChoicesPrompt(message, choices, Options(false, true, false))->Resolve(&answer)) {
      return common::Fail(err);
    }
    for (size_t i = 0; i < choices.size(); ++i) {
      // The answer comes back as text and is matched by value, so with equal texts the first index
      // wins: picking the third of "a", "b", "a" gives 0.
      if (choices[i] == answer) return static_cast<int>(i);
    }
    return -1;
  }

  std::unique_ptr<terminal::Table> Table(std::vector<std::string> headers) override {
    return NewTable(out_.Stream(), std::move(headers));
  }

  void Warn(std::string_view message) override { Say(WarningColor(message)); }

  std::ostream& Writer() override { return out_.Stream(); }

 private:
  common::Result<std::string> askText(std::string_view message, PromptOptions options) {
    std::string answer;
    if (common::Error err = Prompt(message, std::move(options))->Resolve(&answer)) return common::Fail(err);
    return answer;
  }

  std::istream& in() {
    if (!in_) {
      in_ = &StandardInput();
      // As std::cin does: the output is handed on before input is read.
      in_->tie(&out_.Stream());
    }
    return *in_;
  }

  std::istream* in_;
  int in_fd_;
  common::output::Output& out_;
  std::unique_ptr<common::output::Output> own_out_;
  bool outConsole_;
  bool flushLines_;
};

}  // namespace

std::unique_ptr<UI> NewUI(std::istream& in, std::ostream& out, int in_fd, int out_fd) {
  const bool out_console = out_fd >= 0 && platform::IsTerminal(out_fd);
  return std::make_unique<terminalUI>(in, common::output::NewStreamOutput(out), in_fd, out_console,
                                      out_fd < 0 || out_console);
}

// On this platform consoles interpret colour sequences, so standard output
// is used as it is.
std::unique_ptr<UI> NewStdUI() {
  const bool out_console = platform::IsTerminal(platform::kStdout);
  return std::make_unique<terminalUI>(nullptr, common::output::StandardOutput(), platform::kStdin,
                                      out_console, out_console);
}

}  // namespace sdk::skyloft::terminal
