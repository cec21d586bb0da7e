#include "sdk/skyloft/terminal/prompt.h"

#include "sdk/skyloft/terminal/ui.h"
#include "support/latch.h"
#include "support/pty.h"
#include "support/scoped_colors.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <any>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace sdk::skyloft::terminal {
namespace {

// A UI over piped text: answers are read from a string, output collected.
class PipedPromptTest : public ::testing::Test {
 protected:
  // Replaces the whole input and starts reading at its beginning. It does not clear the state
  // flags of the stream.
  void Answer(const std::string& text) { in_.str(text); }
  // Builds a new UI for each call, so only the two streams carry anything from one prompt to the
  // next.
  std::unique_ptr<UI> ui() { return NewUI(in_, out_); }

  support::ScopedColors colors_{false};
  std::istringstream in_;
  std::ostringstream out_;
};

TEST_F(PipedPromptTest, ConfirmEchoesThePipedAnswerAndAcceptsYesForms) {
  for (const char* yes : {"y", "Y", "yes", "YES", "Yes", "  yes \t"}) {
    // Cleared in each round, so the check after the loop sees only the output for the last form.
    out_.str("");
    Answer(std::string(yes) + "\n");
    auto answer = ui()->Confirm("Really delete?");
    ASSERT_TRUE(answer.has_value()) << yes;
    EXPECT_TRUE(*answer) << yes;
  }
  EXPECT_EQ(out_.str(), "Really delete?> yes\n");  // the answer trimmed
}

TEST_F(PipedPromptTest, ConfirmWithoutLoopReturnsTheInputError) {
  Answer("maybe\n");
  auto answer = ui()->Confirm("Sure? (yes/no) ");
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), ErrInputNotBool);
  EXPECT_EQ(out_.str(), "Sure? (yes/no) > maybe\n");

  // Only the full forms count: a word that merely starts with "y" is refused.
  Answer("yep\n");
  EXPECT_EQ(ui()->Confirm("q").error(), ErrInputNotBool);
}

// Confirm falls back to false and ConfirmWithDefault to the value given, but a typed "n" still
// beats a default of true.
TEST_F(PipedPromptTest, ConfirmEmptyAnswerKeepsTheDefault) {
  Answer("\n");
  EXPECT_FALSE(*ui()->Confirm("q"));
  Answer("\n");
  EXPECT_TRUE(*ui()->ConfirmWithDefault(true, "q"));
  Answer("n\n");
  EXPECT_FALSE(*ui()->ConfirmWithDefault(true, "q"));
}

TEST_F(PipedPromptTest, EndOfInputWithoutNewlineIsAnError) {
  Answer("yes");
  auto answer = ui()->Confirm("q");
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error()->Error(), "Could not read from input: EOF");
  auto unread = common::As<InputReadError>(answer.error());
  ASSERT_NE(unread, nullptr);
  EXPECT_TRUE(unread->InputEnded());
  // Output of unknown kind is no console: the question line stays as it is.
  EXPECT_EQ(out_.str(), "q> ");

  Answer("");
  EXPECT_EQ(ui()->Ask("Name").error()->Error(), "Could not read from input: EOF");
}

// Input without a line break, like /dev/zero, that counts what is read. It
// ends after a mebibyte so that a reader without a limit fails instead of
// running for ever.
class EndlessInput : public std::streambuf {
 public:
  size_t taken = 0;

 protected:
  // No buffer: every byte taken goes through uflow.
  int_type underflow() override { return taken >= (size_t{1} << 20) ? traits_type::eof() : ' '; }
  int_type uflow() override {
    if (underflow() == traits_type::eof()) return traits_type::eof();
    ++taken;
    return ' ';
  }
};

TEST_F(PipedPromptTest, AnswerLineHasALimit) {
  // Endless input ends the prompt soon after the limit instead of growing.
  EndlessInput endless;
  std::istream in(&endless);
  auto answer = NewUI(in, out_)->Confirm("q");
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error()->Error(), "Could not read from input: the answer is longer than 4096 bytes");
  EXPECT_EQ(endless.taken, 4097u);

  // A long line is refused even when what it holds would be a valid answer.
  Answer(std::string(5000, ' ') + "yes\n");
  common::Error tooLong = ui()->Confirm("q").error();
  EXPECT_EQ(tooLong->Error(), "Could not read from input: the answer is longer than 4096 bytes");
  ASSERT_NE(common::As<InputReadError>(tooLong), nullptr);
  EXPECT_FALSE(common::As<InputReadError>(tooLong)->InputEnded());
  Answer(std::string(4093, ' ') + "yes\n");
  EXPECT_TRUE(*ui()->Confirm("q"));
}

// The capital letter marks the default that an empty answer would choose. With Required set
// neither letter is capital, whatever the destination holds.
TEST_F(PipedPromptTest, BooleanHints) {
  struct Case {
    bool def;
    bool required;
    const char* shown;
  };
  const Case cases[] = {
      {true, false, "Go [Y/n]> y\n"},
      {false, false, "Go [y/N]> y\n"},
      {true, true, "Go [y/n]> y\n"},
      {false, true, "Go [y/n]> y\n"},
  };
  for (const Case& c : cases) {
    out_.str("");
    Answer("y\n");
    PromptOptions options;
    options.Required = c.required;
    bool value = c.def;
    EXPECT_EQ(ui()->Prompt("Go", options)->Resolve(&value), nullptr);
    EXPECT_EQ(out_.str(), c.shown);
  }
}

// Each case gives one wrong answer and then a good one. The whole text must convert, so "12a" is
// refused instead of being read as 12.
TEST_F(PipedPromptTest, RetriesWithTheMessageOfEachInputError) {
  struct Case {
    Destination (*dest)();
    PromptOptions options;
    const char* answers;
    const char* message;
  };
  // Static, because the lambdas below become plain function pointers and so cannot capture local
  // variables.
  static int number;
  static double floating;
  static bool flag;
  static std::string text;
  PromptOptions required;
  required.Required = true;
  const Case cases[] = {
      {[] { return Destination(&number); }, {}, "12a\n7\n", "Please enter a valid number."},
      {[] { return Destination(&floating); }, {}, "1.5x\n2.5\n", "Please enter a valid floating number."},
      {[] { return Destination(&flag); }, {}, "yep\nno\n", "Please enter 'y', 'n', 'yes' or 'no'."},
      {[] { return Destination(&text); }, required, "\nbob\n", "Please enter value."},
  };
  for (const Case& c : cases) {
    out_.str("");
    Answer(c.answers);
    EXPECT_EQ(ui()->Prompt("Q", c.options)->Resolve(c.dest()), nullptr) << c.message;
    // The leading line feed is the end of the echoed answer, so the message must stand on a line
    // of its own.
    EXPECT_NE(out_.str().find(std::string("\n") + c.message + "\n"), std::string::npos) << out_.str();
  }
  EXPECT_EQ(number, 7);
  EXPECT_EQ(floating, 2.5);
  EXPECT_FALSE(flag);
  EXPECT_EQ(text, "bob");
}

TEST_F(PipedPromptTest, SingleValuePromptShowsDefaultAndConvertsKinds) {
  std::string name = "bob";
  Answer("\n");
  EXPECT_EQ(ui()->Prompt("Name")->Resolve(&name), nullptr);
  EXPECT_EQ(name, "bob");
  EXPECT_EQ(out_.str(), "Name (bob)> \n");

  out_.str("");
  // An empty string still shows its parentheses, with nothing between them.
  std::string empty;
  Answer("x\n");
  EXPECT_EQ(ui()->Prompt("Name")->Resolve(&empty), nullptr);
  EXPECT_EQ(out_.str(), "Name ()> x\n");

  // An 8-bit integer is a character type in C++, but the answer must be read as a number.
  std::int8_t small = 0;
  Answer("-5\n");
  EXPECT_EQ(ui()->Prompt("n")->Resolve(&small), nullptr);
  EXPECT_EQ(small, -5);

  unsigned long long big = 0;
  // The largest unsigned 64-bit value, which would overflow if it were parsed as signed.
  Answer("18446744073709551615\n");
  EXPECT_EQ(ui()->Prompt("n")->Resolve(&big), nullptr);
  EXPECT_EQ(big, 18446744073709551615ULL);

  PromptOptions no_loop;
  no_loop.NoLoop = true;
  unsigned u = 3;
  // A negative number is refused for an unsigned destination instead of wrapping round, and the
  // old value stays in place.
  Answer("-1\n");
  EXPECT_EQ(ui()->Prompt("n", no_loop)->Resolve(&u), ErrInputNotNumber);
  EXPECT_EQ(u, 3u);

  // The type held in the std::any decides the conversion, here a double, and its value serves as
  // the default.
  std::any holder = 1.5;
  out_.str("");
  Answer("2.25\n");
  EXPECT_EQ(ui()->Prompt("f")->Resolve(&holder), nullptr);
  EXPECT_EQ(std::any_cast<double>(holder), 2.25);
  EXPECT_EQ(out_.str(), "f (1.5)> 2.25\n");
}

// A floating-point default is a number in decimal: digits, a sign and a
// point, never an exponent, with the fewest digits that read back as the
// same value.
TEST_F(PipedPromptTest, FloatingPointDefaultsAreShownInDecimal) {
  // The default as the question shows it, the question being "R (<default>)".
  auto shownDefault = [this](Destination destination) -> std::string {
    out_.str("");
    Answer("\n");
    if (ui()->Prompt("R")->Resolve(destination) != nullptr) return "<error>";
    const std::string out = out_.str();
    if (!out.starts_with("R (") || !out.ends_with(")> \n")) return "<" + out + ">";
    return out.substr(3, out.size() - 7);
  };
  auto decimal = [](const std::string& text) {
    return !text.empty() && text.find_first_not_of("-0123456789.") == std::string::npos &&
           text.find('.') == text.rfind('.') && text.find('-', 1) == std::string::npos;
  };
  struct Case {
    double value;
    const char* shown;  // null: checked by the rule alone
  };
  const Case cases[] = {
      {100000, "100000"}, {1e21, "1000000000000000000000"},   {-2.5e-7, "-0.00000025"},
      {0.1, "0.1"},       {123456.789, "123456.789"},         {0, "0"},
      {1e300, nullptr},   {-1.7976931348623157e308, nullptr}, {4.9e-324, nullptr},
  };
  for (const Case& c : cases) {
    double value = c.value;
    std::any holder = c.value;
    const std::string shown = shownDefault(&value);
    EXPECT_TRUE(decimal(shown)) << shown;
    EXPECT_EQ(std::strtod(shown.c_str(), nullptr), c.value) << shown;
    if (c.shown) {
      EXPECT_EQ(shown, c.shown);
    }
    EXPECT_EQ(shownDefault(&holder), shown);
  }
  float single = 1e5f;
  EXPECT_EQ(shownDefault(&single), "100000");
  single = 0.1f;
  EXPECT_EQ(shownDefault(&single), "0.1");
}

TEST_F(PipedPromptTest, ValidateFuncErrorIsShownAndAskedAgain) {
  PromptOptions options;
  // A null error accepts the answer. "ab" has two characters and is refused, so the question is
  // written a second time.
  options.ValidateFunc = [](const std::string& a) {
    return a.size() < 3 ? common::NewError("too short: 100%") : nullptr;
  };
  std::string value;
  Answer("ab\nabcd\n");
  EXPECT_EQ(ui()->Prompt("Word", options)->Resolve(&value), nullptr);
  EXPECT_EQ(value, "abcd");
  EXPECT_EQ(out_.str(), "Word ()> ab\ntoo short: 100%\nWord ()> abcd\n");
}

// The destination is checked before anything is written, which the empty output at the end
// confirms. Each error starts with the prompt text so the caller can tell which question failed.
TEST_F(PipedPromptTest, InvalidDestinationFailsBeforeWriting) {
  Answer("x\n");
  EXPECT_EQ(ui()->Prompt("Name")->Resolve(static_cast<std::string*>(nullptr))->Error(),
            "Name (invalid destination: nil)");
  std::any holder = std::vector<int>{};
  auto err = ui()->Prompt("Name")->Resolve(&holder);
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(err->Error().starts_with(
      "Name (invalid destination: pointer to an interface of an unknown type std::vector<int"))
      << err->Error();
  // A choice is stored as its text, so an int is no valid destination here although Prompt accepts
  // one.
  int n = 0;
  EXPECT_EQ(ui()->ChoicesPrompt("Pick", {"a"})->Resolve(&n)->Error(),
            "Pick (unsupported destination type: int*)");
  EXPECT_EQ(out_.str(), "");
}

TEST_F(PipedPromptTest, ChoicesPromptRetriesWithTheRangeMessage) {
  std::string choice = "b";
  Answer("0\n4\nx\n3\n");
  EXPECT_EQ(ui()->ChoicesPrompt("Pick one", {"a", "b", "c"})->Resolve(&choice), nullptr);
  EXPECT_EQ(choice, "c");
  // The 2 in parentheses is the position, counted from 1, of the current value "b". The list is
  // written again with every retry, and "x" gets the same range message as 0 and 4.
  const std::string question = "Pick one\n1. a\n2. b\n3. c\nEnter a number (2)> ";
  const std::string retry = "Please enter a number between 1 to 3.\n";
  EXPECT_EQ(out_.str(), question + "0\n" + retry + question + "4\n" + retry + question + "x\n" + retry +
                            question + "3\n");
}

TEST_F(PipedPromptTest, ChoicesPromptNoLoopAndDefaults) {
  PromptOptions no_loop;
  no_loop.NoLoop = true;
  // This value is not among the choices, so the parentheses stay empty, and an empty answer later
  // leaves it as it is.
  std::string choice = "zzz";
  Answer("9\n");
  EXPECT_EQ(ui()->ChoicesPrompt("P", {"a", "b"}, no_loop)->Resolve(&choice), ErrInputOutOfRange);
  EXPECT_EQ(out_.str(), "P\n1. a\n2. b\nEnter a number ()> 9\n");
  Answer("\n");
  EXPECT_EQ(ui()->ChoicesPrompt("P", {"a", "b"}, no_loop)->Resolve(&choice), nullptr);
  EXPECT_EQ(choice, "zzz");
}

TEST_F(PipedPromptTest, SelectOneGivesTheIndex) {
  Answer("5\n2\n");
  auto index = ui()->SelectOne({"red", "green", "blue"}, "Colour");
  ASSERT_TRUE(index.has_value());
  // Answers count from 1 and the result from 0, so typing 2 gives index 1. An empty answer gives
  // -1 rather than an error, while end of input is an error.
  EXPECT_EQ(*index, 1);
  EXPECT_NE(out_.str().find("Colour\n1. red\n2. green\n3. blue\nEnter a number> 5\n"), std::string::npos);

  Answer("\n");
  EXPECT_EQ(*ui()->SelectOne({"red"}, "Colour"), -1);
  Answer("");
  EXPECT_FALSE(ui()->SelectOne({"red"}, "Colour").has_value());
}

TEST_F(PipedPromptTest, PromptTextWithPercentIsWrittenAsIs) {
  Answer("Yes\n");
  EXPECT_TRUE(*ui()->Confirm("Delete 100% of %s?"));
  EXPECT_EQ(out_.str(), "Delete 100% of %s?> Yes\n");
}

TEST_F(PipedPromptTest, PromptSignIsColoured) {
  support::ScopedColors on(true);
  Answer("a\n");
  EXPECT_EQ(*ui()->Ask("Name"), "a");
  // Only the sign is coloured; the space after it lies outside the escape sequences.
  EXPECT_EQ(out_.str(), "Name\x1b[1;36m>\x1b[0m a\n");
}

TEST(PipePromptTest, AnswersFromARealPipeAreEchoedAndPasswordsRead) {
  support::ScopedColors colors(false);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string typed = "alice\n s3cret% \n";
  ASSERT_EQ(write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  // With the write end closed, the third question meets end of input instead of waiting for ever.
  close(fds[1]);
  support::FdInputStream in(fds[0]);
  std::ostringstream out;
  auto ui = NewUI(in, out, fds[0]);
  EXPECT_EQ(*ui->Ask("User"), "alice");
  // Not a console: the line is read as any other, so it is trimmed.
  EXPECT_EQ(*ui->AskForPassword("Password"), "s3cret%");
  // The password's line break is written but its text is not.
  EXPECT_EQ(out.str(), "User> alice\nPassword> \n");
  EXPECT_FALSE(ui->Ask("More").has_value());
  close(fds[0]);
}

// The order of the members matters: the input stream and the UI are built from the terminal's
// slave descriptor, so the terminal must come first.
class ConsolePromptTest : public ::testing::Test {
 protected:
  support::ScopedColors colors_{false};
  support::Pty pty_;
  support::FdInputStream in_{pty_.slave()};
  std::ostringstream out_;
  std::unique_ptr<UI> ui_ = NewUI(in_, out_, pty_.slave());
};

TEST_F(ConsolePromptTest, PasswordIsNotEchoedAndKeepsSpaces) {
  common::Result<std::string> password;
  support::Latch reading;
  in_.OnRead([&reading] { reading.Open(); });
  std::thread reader([&] { password = ui_->AskForPassword("Password"); });
  // Type only once the line is being read, as a person would after the
  // prompt; the echo must be off by then.
  EXPECT_TRUE(reading.WaitFor(support::kEventWait)) << "the password was never read";
  EXPECT_FALSE(pty_.EchoOn()) << "the echo was on when the read began";
  pty_.Type(" pa55 word \n");
  reader.join();
  in_.OnRead(nullptr);
  ASSERT_TRUE(password.has_value());
  EXPECT_EQ(*password, " pa55 word ");
  EXPECT_EQ(pty_.ReadScreen().find("pa55"), std::string::npos);
  EXPECT_EQ(out_.str(), "Password> \n");
  EXPECT_TRUE(pty_.EchoOn());  // the console mode is restored
}

TEST_F(ConsolePromptTest, ConsoleAnswersEchoOnTheConsoleNotInTheOutput) {
  pty_.Type("yes\n");
  EXPECT_TRUE(*ui_->Confirm("Sure?"));
  EXPECT_EQ(out_.str(), "Sure?> ");
  EXPECT_NE(pty_.ReadScreenUntil("yes", support::kEventWait).find("yes"), std::string::npos);
}

TEST(PasswordSignalTest, InterruptRestoresTheConsoleAndExitsWithTwo) {
  support::Pty pty;
  int reading[2];
  ASSERT_EQ(pipe(reading), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(reading[0]);
    support::FdInputStream in(pty.slave());
    // Tells the parent, once, that the password is being read.
    in.OnRead([fd = reading[1]]() mutable {
      if (fd >= 0) (void)!write(fd, "r", 1);
      fd = -1;
    });
    std::ostringstream out;
    auto ui = NewUI(in, out, pty.slave());
    (void)ui->AskForPassword("Password");
    _exit(0);
  }
  close(reading[1]);
  // Wait until the child reads the password, then interrupt it.
  pollfd started{reading[0], POLLIN, 0};
  const bool began = poll(&started, 1, static_cast<int>(support::kEventWait.count())) == 1;
  close(reading[0]);
  const bool echoOff = !pty.EchoOn();
  if (!began || !echoOff) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  ASSERT_TRUE(began) << "the child never began to read the password";
  ASSERT_TRUE(echoOff) << "the echo was on when the child began to read";
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_TRUE(pty.EchoOn());
}

}  // namespace
}  // namespace sdk::skyloft::terminal
