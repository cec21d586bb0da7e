#include "sdk/skyloft/terminal/ui.h"

#include "sdk/skyloft/trace/printer.h"
#include "support/openpty.h"
#include "support/scoped_colors.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <sstream>
#include <streambuf>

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
  // Members are built in declaration order, so both streams exist before the UI is given them, and
  // they are destroyed after it.
  std::unique_ptr<UI> ui_ = NewUI(in_, out_);
};

TEST_F(UITest, FailedWritesBannerMessageAndEmptyLineAndTracesThem) {
  support::ScopedColors on(true);
  auto printer = std::make_shared<RecordingPrinter>();
  trace::SetLogger(printer);
  ui_->Failed("disk 100% full: %s");
  EXPECT_EQ(out_.str(), "\x1b[1;31mFAILED\x1b[0m\ndisk 100% full: %s\n\n");
  // RecordingPrinter adds a newline only in Println, so the joined "FAILEDdisk" shows that the
  // banner was traced without one. The trace carries no colour codes, and "%s" comes through
  // untouched because messages are not format strings.
  EXPECT_EQ(printer->log, "FAILEDdisk 100% full: %s\n");
}

// The trace masks the FAILED message as it masks the dumps before it; the
// terminal gets the message as the caller gave it.
TEST_F(UITest, FailedMessageIsMaskedInTheTrace) {
  support::ScopedColors off(false);
  auto printer = std::make_shared<RecordingPrinter>();
  trace::SetLogger(printer);
  const std::string message =
      "Description: {\"auth_password\":\"pw-1\",\"access_token\": \"at-2\"} at https://u:pw-3@b.test.";
  ui_->Failed(message);
  EXPECT_EQ(out_.str(), "FAILED\n" + message + "\n\n");
  EXPECT_EQ(
      printer->log,
      "FAILEDDescription: {\"auth_password\":\"[PRIVATE DATA HIDDEN]\",\"access_token\":\"[PRIVATE DATA "
      "HIDDEN]\"} at https://u:[PRIVATE DATA HIDDEN]@b.test.\n");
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
  // A cell is padded to its column's width plus three spaces, but the last column gets just the
  // three spaces: "URL" is not stretched to the length of the address below it.
  EXPECT_EQ(out_.str(), "ID   URL   \nt1   https://example.test/t1   \n");
}

// An output stream as a reader of its descriptor sees it: bytes reach `seen`
// only when the stream is flushed.
class FlushedOutput : public std::streambuf {
 public:
  std::string pending, seen;

 protected:
  // No put area is ever set, so single characters arrive here and blocks in xsputn, and both end
  // up in `pending`.
  int overflow(int c) override {
    if (c != traits_type::eof()) pending.push_back(static_cast<char>(c));
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending.append(s, static_cast<size_t>(n));
    return n;
  }
  int sync() override {
    seen += pending;
    pending.clear();
    return 0;
  }
};

// Input that notes what the output's reader had seen when it was first read.
class WatchedInput : public std::streambuf {
 public:
  WatchedInput(std::string text, const FlushedOutput& out) : text_(std::move(text)), out_(out) {}
  std::string seenAtRead;
  bool read = false;

 protected:
  // The snapshot is taken before the first byte is handed out. The whole text then becomes the get
  // area, so the next call comes at its end and returns eof.
  int underflow() override {
    if (!read) {
      read = true;
      seenAtRead = out_.seen;
      setg(text_.data(), text_.data(), text_.data() + text_.size());
    }
    return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
  }

 private:
  std::string text_;
  const FlushedOutput& out_;
};

// The trace sees what the output's reader had seen at each trace line.
class WatchingPrinter : public trace::Printer {
 public:
  explicit WatchingPrinter(const FlushedOutput& out) : out_(out) {}
  void Print(std::string_view) override { seen.push_back(out_.seen); }
  void Println(std::string_view) override { seen.push_back(out_.seen); }
  std::vector<std::string> seen;

 private:
  const FlushedOutput& out_;
};

// A descriptor that is not a terminal, and one that is.
struct Descriptors {
  Descriptors() {
    EXPECT_EQ(::pipe(pipe_fds), 0);
    EXPECT_EQ(::openpty(&pty_master, &pty_slave, nullptr, nullptr, nullptr), 0);
  }
  ~Descriptors() {
    for (int fd : {pipe_fds[0], pipe_fds[1], pty_master, pty_slave}) ::close(fd);
  }
  int pipe_fds[2] = {-1, -1};
  int pty_master = -1, pty_slave = -1;
};

TEST(UIOutputTest, LinesAreFlushedOneByOneOnlyToAConsoleOrAnUnknownStream) {
  support::ScopedColors off(false);
  Descriptors fds;
  const struct {
    const char* name;
    int out_fd;
    bool per_line;
  } cases[] = {{"pipe", fds.pipe_fds[1], false}, {"terminal", fds.pty_slave, true}, {"unknown", -1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlushedOutput buf;
    std::ostream out(&buf);
    std::istringstream in;
    // The descriptor only tells the UI what kind of output it has; the bytes still go to `buf`.
    auto ui = NewUI(in, out, -1, c.out_fd);
    ui->Say("one");
    ui->Say("two");
    EXPECT_EQ(buf.seen, c.per_line ? "one\ntwo\n" : "");
    // A group of lines ends with an OK, a failure or a table.
    ui->Ok();
    EXPECT_EQ(buf.seen, "one\ntwo\nOK\n");
    ui->Warn("w");
    auto table = ui->Table({"A"});
    table->Add({"x"});
    table->Print();
    EXPECT_EQ(buf.seen, "one\ntwo\nOK\nw\nA   \nx   \n");
    EXPECT_EQ(buf.pending, "");
  }
}

TEST(UIOutputTest, BufferedOutputIsShownBeforeAPromptReadsAndBeforeTheTraceOfAFailure) {
  support::ScopedColors off(false);
  Descriptors fds;
  FlushedOutput buf;
  std::ostream out(&buf);
  WatchedInput input("bob\n", buf);
  std::istream in(&input);
  auto ui = NewUI(in, out, -1, fds.pipe_fds[1]);
  ui->Say("before the question");
  auto answer = ui->Ask("Name");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, "bob");
  ASSERT_TRUE(input.read);
  // The prompt has no newline, so flushing at line ends alone would not show it before the read.
  EXPECT_EQ(input.seenAtRead, "before the question\nName> ");

  auto printer = std::make_shared<WatchingPrinter>(buf);
  trace::SetLogger(printer);
  ui->Say("context");
  ui->Failed("broken");
  // Put back before the assertions: an ASSERT that fails returns at once, and the logger would
  // keep a printer that refers to the destroyed `buf`.
  trace::SetLogger(std::make_shared<trace::NullPrinter>());
  ASSERT_FALSE(printer->seen.empty());
  EXPECT_TRUE(printer->seen.front().ends_with("context\nFAILED\nbroken\n\n")) << printer->seen.front();
}

}  // namespace
}  // namespace sdk::skyloft::terminal
