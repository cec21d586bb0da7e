/*
 * Runs a small application with one command through App::Run and checks what the command receives,
 * what is printed and which status comes back. RunApp builds a fresh App for each argument list,
 * with string streams in place of the standard ones, and gathers the results in an Outcome. The
 * argument lists start with the name the program was called by, and the command comes after it.
 * The last test covers the column alignment of tabbed text on its own.
 */
#include "sdk/common/cli/app.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sdk::common::cli {
namespace {

struct Outcome {
  int status = -1;
  // Kept apart from the status, because help and version also end with 0 without running the
  // command.
  bool ran = false;
  std::vector<std::string> args;
  std::map<std::string, std::string> values;
  std::string out, err;
};

// The command's action writes into the local outcome by reference, which works because Run
// finishes before the function returns.
Outcome RunApp(const std::vector<std::string>& argv) {
  Outcome o;
  std::ostringstream out, err;
  App app("skyloft catalog", "0.2.8", out, err);
  app.Add({"cmd",
           "Does things",
           "skyloft catalog cmd ARG",
           {{"f", "Force", false}, {"service", "Target service", true}, {"allow-rename", "Rename", false}},
           [&](const Context& c) {
             o.ran = true;
             o.args = c.Args();
             for (const char* n : {"f", "service", "allow-rename"}) {
               // Records only the options that were given. "--service=" therefore leaves an entry
               // with an empty value, while an omitted option leaves none. Flags are read as text
               // too, as "true" or "false".
               if (c.IsSet(n)) o.values[n] = c.String(n);
             }
             return 0;
           }});
  o.status = app.Run(argv);
  o.out = out.str();
  o.err = err.str();
  return o;
}

TEST(App, ParsesOptionsAndPositionals) {
  using V = std::map<std::string, std::string>;
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> args;
    V values;
  };
  // With "A --service x B", A stands before the first option, x is taken as the option's value and
  // B follows it, so the arguments become B, A. With "A B -f" nothing follows the option and the
  // order stays. An option that needs a value takes the next word even if it starts with a dash,
  // as "--service -f" shows. Only the first "--" is special; a second one is passed on as an
  // argument.
  const Case cases[] = {
      {{"catalog", "cmd"}, {}, {}},
      {{"catalog", "cmd", "A", "B"}, {"A", "B"}, {}},
      {{"catalog", "cmd", "-f", "A"}, {"A"}, {{"f", "true"}}},
      {{"catalog", "cmd", "--f", "A"}, {"A"}, {{"f", "true"}}},
      {{"catalog", "cmd", "-f=false", "A"}, {"A"}, {{"f", "false"}}},
      {{"catalog", "cmd", "--service", "x"}, {}, {{"service", "x"}}},
      {{"catalog", "cmd", "-service", "x"}, {}, {{"service", "x"}}},
      {{"catalog", "cmd", "--service=a=b"}, {}, {{"service", "a=b"}}},
      {{"catalog", "cmd", "--service="}, {}, {{"service", ""}}},
      {{"catalog", "cmd", "--service", "-f"}, {}, {{"service", "-f"}}},
      // Positional arguments before the first option go behind the others.
      {{"catalog", "cmd", "A", "--allow-rename", "B"}, {"B", "A"}, {{"allow-rename", "true"}}},
      {{"catalog", "cmd", "A", "B", "-f"}, {"A", "B"}, {{"f", "true"}}},
      {{"catalog", "cmd", "A", "--service", "x", "B"}, {"B", "A"}, {{"service", "x"}}},
      // Options and positional arguments may alternate up to a lone "--".
      {{"catalog", "cmd", "-f", "B", "--allow-rename"}, {"B"}, {{"f", "true"}, {"allow-rename", "true"}}},
      {{"catalog", "cmd", "--allow-rename", "b1", "{}", "-f"},
       {"b1", "{}"},
       {{"f", "true"}, {"allow-rename", "true"}}},
      {{"catalog", "cmd", "x", "-f", "y", "--service", "s"}, {"y", "x"}, {{"f", "true"}, {"service", "s"}}},
      // A lone "--" ends the options and is not an argument itself.
      {{"catalog", "cmd", "--", "-f"}, {"-f"}, {}},
      {{"catalog", "cmd", "-f", "--", "-x"}, {"-x"}, {{"f", "true"}}},
      {{"catalog", "cmd", "A", "--", "B"}, {"A", "B"}, {}},
      {{"catalog", "cmd", "A", "-f", "B", "--", "-x", "--"}, {"B", "-x", "--", "A"}, {{"f", "true"}}},
      // A lone "-" is a positional argument.
      {{"catalog", "cmd", "-", "-f"}, {"-"}, {{"f", "true"}}},
      {{"catalog", "cmd", "-f", "-", "x"}, {"-", "x"}, {{"f", "true"}}},
  };
  for (const Case& c : cases) {
    Outcome o = RunApp(c.argv);
    std::string label = ::testing::PrintToString(c.argv);
    EXPECT_EQ(o.status, 0) << label;
    EXPECT_TRUE(o.ran) << label;
    EXPECT_EQ(o.args, c.args) << label;
    EXPECT_EQ(o.values, c.values) << label;
    EXPECT_EQ(o.out, "") << label;
  }
}

// The option column is as wide as "--service value", 15 characters, plus 2 blanks. One-letter
// names are shown with one dash, longer ones with two, and only options that take a value get the
// word "value".
const char kCmdHelp[] =
    "NAME:\n   cmd - Does things\n\nUSAGE:\n   skyloft catalog cmd ARG\n\nOPTIONS:\n"
    "   -f               Force\n   --service value  Target service\n   --allow-rename   Rename\n\n";

TEST(App, HelpVersionAndRejectedInput) {
  const std::string help = kCmdHelp;
  struct Case {
    std::vector<std::string> argv;
    int status;
    std::string out, err;
  };
  // Refused options print the problem and the help on the output stream with status 2, while an
  // unknown command goes to the error stream with status 3. The flag's name is "f" and "Force" is
  // just its description, so "-force=1" is unknown; the message keeps the dash as typed and drops
  // the value. Control characters from the input are shown as text such as \x1b, so they cannot
  // act on the terminal. Command names are case-sensitive.
  const Case cases[] = {
      // A refused option: its problem on the line after "Incorrect Usage.", status 2.
      {{"catalog", "cmd", "--unknown"}, 2, "Incorrect Usage.\nunknown option --unknown\n\n" + help, ""},
      {{"catalog", "cmd", "A", "-force=1"}, 2, "Incorrect Usage.\nunknown option -force\n\n" + help, ""},
      {{"catalog", "cmd", "--service"}, 2, "Incorrect Usage.\noption --service needs a value\n\n" + help, ""},
      {{"catalog", "cmd", "A", "--service"},
       2,
       "Incorrect Usage.\noption --service needs a value\n\n" + help,
       ""},
      {{"catalog", "cmd", "-f=maybe"},
       2,
       "Incorrect Usage.\noption -f takes true or false, not \"maybe\"\n\n" + help,
       ""},
      {{"catalog", "cmd", "---f"}, 2, "Incorrect Usage.\nbad option syntax: ---f\n\n" + help, ""},
      {{"catalog", "cmd", "--\x1b]0;x\x07"},
       2,
       "Incorrect Usage.\nunknown option --\\x1b]0;x\\x07\n\n" + help,
       ""},
      {{"catalog", "cmd", "--help"}, 0, kCmdHelp, ""},
      {{"catalog", "cmd", "A", "-h"}, 0, kCmdHelp, ""},
      {{"catalog", "help", "cmd"}, 0, kCmdHelp, ""},
      {{"catalog", "h", "cmd"}, 0, kCmdHelp, ""},
      {{"catalog", "--version"}, 0, "skyloft catalog version 0.2.8\n", ""},
      {{"catalog", "-v"}, 0, "skyloft catalog version 0.2.8\n", ""},
      {{"catalog", "nope"}, 3, "", "No help topic for 'nope'\n"},
      {{"catalog", "help", "nope"}, 3, "", "No help topic for 'nope'\n"},
      {{"catalog", "CMD"}, 3, "", "No help topic for 'CMD'\n"},
      {{"catalog", "\x1b[2J"}, 3, "", "No help topic for '\\x1b[2J'\n"},
  };
  for (const Case& c : cases) {
    Outcome o = RunApp(c.argv);
    std::string label = ::testing::PrintToString(c.argv);
    EXPECT_FALSE(o.ran) << label;
    EXPECT_EQ(o.status, c.status) << label;
    EXPECT_EQ(o.out, c.out) << label;
    EXPECT_EQ(o.err, c.err) << label;
  }
}

TEST(App, RejectedApplicationOptionExitsWithTwo) {
  Outcome o = RunApp({"catalog", "--nope", "cmd"});
  EXPECT_FALSE(o.ran);
  EXPECT_EQ(o.status, 2);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // the rest of the application help is left open.
  EXPECT_EQ(o.out.rfind("Incorrect Usage.\nunknown option --nope\n\nNAME:\n   skyloft catalog - ", 0), 0u)
      << o.out;
}

TEST(App, ApplicationHelpListsCommands) {
  // No command at all counts as a request for help, not as an error.
  for (const auto& argv :
       std::vector<std::vector<std::string>>{{"catalog"}, {"catalog", "help"}, {"catalog", "-h"}}) {
    Outcome o = RunApp(argv);
    EXPECT_EQ(o.status, 0);
    EXPECT_FALSE(o.ran);
    // Names are padded to the longest one, "help, h" with 7 characters, plus 2 blanks, so "cmd" is
    // followed by 6.
    EXPECT_NE(o.out.find("   cmd      Does things\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("   help, h  Shows a list of commands"), std::string::npos) << o.out;
  }
}

TEST(AlignColumns, AlignsEachRunOfTabbedLines) {
  // "mid" has no tab and ends the first run, so each run gets its own width. In the first, "
  // --long" takes 9 characters and x and y start after 11; in the second, "   -b" takes 5 and z
  // starts after 7.
  EXPECT_EQ(AlignColumns("head\n   -a\tx\n   --long\ty\nmid\n   -b\tz\n"),
            "head\n   -a      x\n   --long  y\nmid\n   -b  z\n");
  // Width counts characters, not bytes.
  EXPECT_EQ(AlignColumns("\xc3\xa9\tx\nab\ty"), "\xc3\xa9   x\nab  y");
  EXPECT_EQ(AlignColumns("no tabs\n"), "no tabs\n");
}

}  // namespace
}  // namespace sdk::common::cli
