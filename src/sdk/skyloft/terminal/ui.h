#pragma once

#include "sdk/common/error.h"
#include "sdk/common/output/output.h"
#include "sdk/skyloft/terminal/prompt.h"
#include "sdk/skyloft/terminal/table.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::skyloft::terminal {

// The one output and input channel of every command. Texts are written as
// given (callers pass finished texts; a percent sign stays a percent sign).
// The plug-in's shell and commands call Confirm, Failed, Ok, Say and
// Table. The rest (Ask, AskForPassword, ChoicesPrompt, ConfirmWithDefault,
// Prompt, SelectOne, Warn, Writer) is what the framework offers any
// plug-in; nothing here calls it, and its tests keep it working.
class UI {
 public:
  virtual ~UI() = default;

  // The answer to a question, default empty, asked once (no hint shown).
  virtual common::Result<std::string> Ask(std::string_view message) = 0;
  // As Ask, read without echo when the input is a console.
  virtual common::Result<std::string> AskForPassword(std::string_view message) = 0;
  // A numbered choice between texts.
  virtual std::unique_ptr<terminal::Prompt> ChoicesPrompt(
      std::string_view message, std::vector<std::string> choices,
      std::optional<PromptOptions> options = std::nullopt) = 0;
  // A yes/no question, default no, asked once: a bad answer is ErrInputNotBool.
  virtual common::Result<bool> Confirm(std::string_view message) = 0;
  // As Confirm with the given default for an empty answer.
  virtual common::Result<bool> ConfirmWithDefault(bool default_value, std::string_view message) = 0;
  // The translated "FAILED" in the failure colour, the message, an empty
  // line; the untranslated word and the message also go to the trace logger.
  virtual void Failed(std::string_view message) = 0;
  // The translated "OK" in the success colour, on its own line.
  virtual void Ok() = 0;
  // A single-value question with the given options.
  virtual std::unique_ptr<terminal::Prompt> Prompt(std::string_view message,
                                                   std::optional<PromptOptions> options = std::nullopt) = 0;
  // The text and a line break.
  virtual void Say(std::string_view message) = 0;
  // The index of the chosen text (asked again until valid); -1 for an empty
  // answer; an error when the input cannot be read.
  virtual common::Result<int> SelectOne(const std::vector<std::string>& choices,
                                        std::string_view message) = 0;
  // A new column table writing to the output.
  virtual std::unique_ptr<terminal::Table> Table(std::vector<std::string> headers) = 0;
  // The text in the warning colour and a line break.
  virtual void Warn(std::string_view message) = 0;
  // The raw output stream.
  virtual std::ostream& Writer() = 0;
};

// A UI over the given streams; in_fd is the descriptor behind in when it is
// a file (-1 otherwise), so that a console can read passwords without echo.
// out_fd is the descriptor behind out (-1 when unknown). Output to a console
// or to an unknown stream is flushed line by line; output to anything else
// is flushed at the end of each group of lines (a failure, an OK, a table),
// before a prompt reads its answer, and when the run ends.
std::unique_ptr<UI> NewUI(std::istream& in, std::ostream& out, int in_fd = -1, int out_fd = -1);
// A UI over standard input and standard output (common::output::StandardOutput).
std::unique_ptr<UI> NewStdUI();

}  // namespace sdk::skyloft::terminal
