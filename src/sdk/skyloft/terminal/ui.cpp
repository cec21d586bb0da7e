#include "sdk/skyloft/terminal/ui.h"

#include <iostream>
#include <string>

#include "sdk/i18n/i18n.h"
#include "sdk/skyloft/terminal/color.h"
#include "sdk/skyloft/trace/printer.h"

namespace sdk::skyloft::terminal {
namespace {

class terminalUI : public UI {
 public:
  terminalUI(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  void Failed(std::string_view message) override {
    Say(FailureColor(i18n::T("FAILED")));
    Say(message);
    Say("");
    trace::Logger().Print("FAILED");
    trace::Logger().Println(message);
  }

  void Ok() override { Say(SuccessColor(i18n::T("OK"))); }

  void Say(std::string_view message) override {
    out_ << message << '\n';
  }

  void Warn(std::string_view message) override { Say(WarningColor(message)); }

  std::ostream& Writer() override { return out_; }

 private:
  [[maybe_unused]] std::istream& in_;
  std::ostream& out_;
};

}  // namespace

std::unique_ptr<UI> NewUI(std::istream& in, std::ostream& out) { return std::make_unique<terminalUI>(in, out); }

std::unique_ptr<UI> NewStdUI() { return NewUI(std::cin, std::cout); }

}  // namespace sdk::skyloft::terminal
