#include "sdk/skyloft/terminal/ui.h"

#include "sdk/skyloft/trace/printer.h"
#include "support/scoped_colors.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace sdk::skyloft::terminal {
namespace {

class RecordingPrinter : public trace::Printer {
 public:
  void Print(std::string_view text) override { log += text; }
  void Println(std::string_view text) override {
    log += text;
    log += "\n";
  }
  std::string log;
};

class UITest : public ::testing::Test {
 protected:
  void TearDown() override { trace::SetLogger(std::make_shared<trace::NullPrinter>()); }

  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<UI> ui_ = NewUI(in_, out_);
};

TEST_F(UITest, FailedWritesBannerMessageAndEmptyLineAndTracesThem) {
  support::ScopedColors on(true);
  auto printer = std::make_shared<RecordingPrinter>();
  trace::SetLogger(printer);
  ui_->Failed("disk 100% full: %s");
  EXPECT_EQ(out_.str(), "\x1b[1;31mFAILED\x1b[0m\ndisk 100% full: %s\n\n");
  EXPECT_EQ(printer->log, "FAILEDdisk 100% full: %s\n");
}

TEST_F(UITest, OkSayWarnAndWriter) {
  support::ScopedColors on(true);
  ui_->Ok();
  ui_->Say("50% done");
  ui_->Warn("careful %d");
  ui_->Writer() << "raw";
  EXPECT_EQ(out_.str(), "\x1b[1;32mOK\x1b[0m\n50% done\n\x1b[1;35mcareful %d\x1b[0m\nraw");
}

TEST_F(UITest, TableWritesToTheOutput) {
  support::ScopedColors off(false);
  auto table = ui_->Table({"ID", "URL"});
  table->Add({"t1", "https://example.test/t1"});
  table->Print();
  EXPECT_EQ(out_.str(), "ID   URL   \nt1   https://example.test/t1   \n");
}

}  // namespace
}  // namespace sdk::skyloft::terminal
