#pragma once

#include "sdk/common/error.h"

#include <any>
#include <functional>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

namespace sdk::skyloft::terminal {

// Input errors of prompts (compared by identity).
extern const common::Error ErrInputEmpty;           // "input is empty"
extern const common::Error ErrInputNotNumber;       // "input is not a number"
extern const common::Error ErrInputNotFloatNumber;  // "input is not a floating point number"
extern const common::Error ErrInputNotBool;         // "input must be 'y', 'n', 'yes' or 'no'"
extern const common::Error ErrInputOutOfRange;      // "input is out of range"

// The error of a prompt whose answer could not be read: "Could not read
// from input: " (translated) and the reason, which is one of these too
// ("EOF", "read error", an overlong line). InputEnded is true when the
// input ended before a line did (a pipe, the null device, Ctrl-D on a
// console), false for a read error or an overlong line.
class InputReadError : public common::TextError {
 public:
  InputReadError(std::string text, bool ended) : TextError(std::move(text)), ended_(ended) {}
  bool InputEnded() const { return ended_; }

 private:
  bool ended_;
};

struct PromptOptions {
  // An empty answer is an error instead of keeping the default.
  bool Required = false;
  // Read without echo when the input is a console (passwords).
  bool HideInput = false;
  // Show neither the default nor the yes/no hint.
  bool HideDefault = false;
  // On bad input return the error instead of asking again.
  bool NoLoop = false;
  // Extra check of a non-empty answer before it is converted (single-value prompts).
  std::function<common::Error(const std::string&)> ValidateFunc;
};

// Where a prompt reads: a stream, and the descriptor behind it when it is a
// file (-1 otherwise). Only a descriptor that is a console counts as one.
struct Input {
  std::istream& stream;
  int fd = -1;
};

// The variable that holds the default and receives the answer. std::any
// looks through to its value, which must be of one of the other kinds; the
// answer replaces it with a new value of the same kind. The plug-in's only
// question is UI::Confirm, into a bool; the other kinds, std::any among
// them, are the framework's offer to other plug-ins.
using Destination = std::variant<bool*, signed char*, short*, int*, long*, long long*, unsigned char*,
                                 unsigned short*, unsigned int*, unsigned long*, unsigned long long*, float*,
                                 double*, std::string*, std::any*>;

// A question with one line of answer, converted into a typed destination;
// bad input is explained and asked again unless NoLoop is set. An answer
// line longer than 4096 bytes cannot be read: reading stops there and the
// prompt fails as for the end of input ("Could not read from input: ...").
// The plug-in asks single-value questions only (through UI::Confirm); the
// choices prompt has no user here.
class Prompt {
 public:
  // `out_console`: `out` is a console, where a question left unanswered
  // (the input ended, or was not a console and failed) is followed by a line
  // break, so that what is written next starts on a line of its own.
  Prompt(std::string message, std::vector<std::string> choices, PromptOptions options, Input in,
         std::ostream& out, bool out_console = false);

  // A single-value prompt when there are no choices, else a choices prompt
  // (text destinations only). The fixed texts use the framework translation.
  common::Error Resolve(Destination destination);

 private:
  common::Result<std::string> read(const std::string& text);
  common::Error resolveSingle(Destination destination);
  common::Error resolveChoices(Destination destination);
  void sayFailure(const std::string& text);

  std::string message_;
  std::vector<std::string> choices_;
  PromptOptions options_;
  Input in_;
  std::ostream& out_;
  bool out_console_;
};

}  // namespace sdk::skyloft::terminal
