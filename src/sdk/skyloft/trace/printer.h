#pragma once

#include <memory>
#include <string_view>

namespace sdk::skyloft::trace {

// Where trace output goes. Texts are written as given: a percent sign in
// them is ordinary text.
class Printer {
 public:
  virtual ~Printer() = default;
  virtual void Print(std::string_view text) = 0;
  // Writes the text followed by a line break.
  virtual void Println(std::string_view text) = 0;
  // Whether this printer writes anything at all (callers skip building dumps otherwise).
  virtual bool Enabled() const { return true; }
};

// A printer that discards everything.
class NullPrinter : public Printer {
 public:
  void Print(std::string_view) override {}
  void Println(std::string_view) override {}
  bool Enabled() const override { return false; }
};

// The process's trace logger. It discards everything until a command run
// installs the one chosen by the trace setting (during start-up only).
Printer& Logger();
void SetLogger(std::shared_ptr<Printer> logger);

}  // namespace sdk::skyloft::trace
