#pragma once

#include "sdk/common/error.h"
#include "sdk/common/output/output.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::common::cli {

// An option of a command: a boolean (true when present) or a string option
// that takes a value.
struct Flag {
  std::string Name;
  std::string Usage;
  bool TakesValue = false;
};

// A parsed command line: positional arguments in order, option values by name.
class Context {
 public:
  Context() = default;
  Context(std::vector<std::string> args, std::map<std::string, std::string, std::less<>> values)
      : args_(std::move(args)), values_(std::move(values)) {}

  const std::vector<std::string>& Args() const { return args_; }
  // True when the boolean option was given (and not set to false).
  bool Bool(std::string_view name) const;
  // The string option's value, or the empty text.
  std::string String(std::string_view name) const;
  // Whether the option appeared on the command line.
  bool IsSet(std::string_view name) const { return values_.find(name) != values_.end(); }

 private:
  std::vector<std::string> args_;
  std::map<std::string, std::string, std::less<>> values_;
};

// A command of the application. Its action returns the process's exit status.
struct CommandSpec {
  std::string Name;
  std::string Description;
  std::string Usage;
  std::vector<Flag> Flags;
  std::function<int(const Context&)> Action;
};

// Builds a command's help text; the result goes through AlignColumns.
using HelpRenderer = std::function<std::string(const CommandSpec&)>;

// A command-line application with named commands, following the host's
// argument rules: options with one or two dashes, values after '=' or in the
// next argument, options after positional arguments, a lone "--" ending the
// options, a lone "-" as a positional argument, the built-in help command
// (help, h), --help/-h and, before a command name, --version/-v.
class App {
 public:
  App(std::string name, std::string version, output::Output& out, output::Output& err);
  App(std::string name, std::string version, std::ostream& out, std::ostream& err);

  void Add(CommandSpec command);
  void SetCommandHelp(HelpRenderer renderer) { command_help_ = std::move(renderer); }

  // Runs the application on argv (argv[0] is the program's name, argv[1] the
  // command's). Returns the exit status: the action's, 0 for help and
  // version, 2 for rejected options ("Incorrect Usage.", a line naming the
  // problem, an empty line and the help), 3 for an unknown command name.
  int Run(const std::vector<std::string>& argv);

  // The command's help text as printed.
  std::string CommandHelp(const CommandSpec& command) const;
  std::string AppHelp() const;

 private:
  const CommandSpec* Find(std::string_view name) const;
  int ShowCommandHelp(std::string_view name);
  int RunCommand(const CommandSpec& command, const std::vector<std::string>& tail);

  std::string name_;
  std::string version_;
  std::unique_ptr<output::Output> own_out_, own_err_;  // adapters of the stream form
  output::Output& out_;
  output::Output& err_;
  std::vector<CommandSpec> commands_;
  HelpRenderer command_help_;
};

// The outcome of parsing options with the standard flag rules.
struct ParseResult {
  std::vector<std::string> args;
  std::map<std::string, std::string, std::less<>> values;
  bool help = false;  // -h/--help given
};

// Parses a command's arguments. Options are read up to a lone "--" (which is
// consumed), positional arguments may stand among them, and a string option
// takes the next argument as its value. The positional arguments come back
// in this order: those among and after the options, then those that stood
// before the first option. "help"/"h" are the help option.
// A refused option gives an error naming the problem ("unknown option --x").
Result<ParseResult> ParseCommandArgs(const std::vector<Flag>& flags, const std::vector<std::string>& tail);

// Replaces each tab by spaces so that, in each run of consecutive lines that
// hold a tab, the text after the tab starts in one column, two spaces after
// the longest text before it (width counted in characters).
std::string AlignColumns(std::string_view text);

// The option's one-line form in help: "-f" or "--name", " value" for a string
// option, a tab, the usage text.
std::string FlagHelpLine(const Flag& flag);

}  // namespace sdk::common::cli
