#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>

namespace sdk::skyloft::terminal {

// The one output and input channel of every command. Texts are written as
// given (callers pass finished texts; a percent sign stays a percent sign).
class UI {
 public:
  virtual ~UI() = default;
  // The translated "FAILED" in the failure colour, the message, an empty
  // line; the untranslated word and the message also go to the trace logger.
  virtual void Failed(std::string_view message) = 0;
  // The translated "OK" in the success colour, on its own line.
  virtual void Ok() = 0;
  // The text and a line break.
  virtual void Say(std::string_view message) = 0;
  // The text in the warning colour and a line break.
  virtual void Warn(std::string_view message) = 0;
  // The raw output stream.
  virtual std::ostream& Writer() = 0;
};

// A UI over the given streams.
std::unique_ptr<UI> NewUI(std::istream& in, std::ostream& out);
// A UI over standard input and standard output.
std::unique_ptr<UI> NewStdUI();

}  // namespace sdk::skyloft::terminal
