/*
 * Parses a command line, picks the command and runs its action or prints help. Run reads the
 * global options up to the command name, finds the command and hands the remaining arguments to
 * RunCommand, which parses them against that command's own flags. Both use ParseFlags, which
 * differs only in whether positional arguments may stand among the options. The parsed values
 * reach the action in a Context. Help texts are built with tabs and pass through AlignColumns
 * last.
 */
#include "sdk/common/cli/app.h"

#include "sdk/common/strings/strings.h"

#include <optional>

namespace sdk::common::cli {
namespace {

// The pointer refers into flags and is valid only while that vector is unchanged; null means no
// such name.
const Flag* FindFlag(const std::vector<Flag>& flags, std::string_view name) {
  for (const Flag& f : flags) {
    if (f.Name == name) return &f;
  }
  return nullptr;
}

// How the option at args[i] reads in a problem: as typed, without a value
// after "=", with control characters shown.
std::string Typed(std::string_view arg) { return strings::Printable(arg.substr(0, arg.find('='))); }

// Reads the option at args[i] (one or two dashes, a value after "=" or, for
// a string option, in the next argument) into r and moves i past it. The
// error names the problem when the option is refused.
Error ReadOption(const std::vector<Flag>& flags, const std::vector<std::string>& args, size_t& i,
                 ParseResult& r) {
  // These two stand in when the command declares no flag of that name. Their addresses tell
  // built-in help apart later, so a command's own "h" flag is stored as an ordinary value and does
  // not set r.help.
  static const Flag kHelp{"help", "", false};
  static const Flag kH{"h", "", false};
  const std::string& s = args[i++];
  // Reading s[1] relies on the caller having checked IsOption, which requires two characters.
  const size_t dashes = s[1] == '-' ? 2 : 1;
  std::string name = s.substr(dashes);
  // Refuses forms such as "---x" and "--=x", which have no usable name.
  if (name.empty() || name[0] == '-' || name[0] == '=') {
    return NewError("bad option syntax: " + strings::Printable(s));
  }
  std::string value;
  bool has_value = false;
  // Only the first "=" splits: "--a=b=c" gives the name "a" and the value "b=c". "--a=" counts as
  // having a value, the empty one.
  if (size_t eq = name.find('='); eq != std::string::npos) {
    value = name.substr(eq + 1);
    name.resize(eq);
    has_value = true;
  }
  const Flag* flag = FindFlag(flags, name);
  if (!flag && (name == "help" || name == "h")) flag = name == "help" ? &kHelp : &kH;
  if (!flag) {
    return NewError("unknown option " + Typed(s));
  }
  if (!flag->TakesValue) {
    // A boolean takes a value only after "=". In "--f false" the option is true and "false" stays
    // a positional argument.
    std::optional<bool> on = has_value ? strings::ParseBool(value) : std::optional<bool>(true);
    if (!on) {
      return NewError("option " + Typed(s) + " takes true or false, not \"" + strings::Printable(value) +
                      "\"");
    }
    if (flag == &kHelp || flag == &kH) {
      r.help = *on;
    } else {
      // An explicit false is stored too, so IsSet is true while Bool is false.
      r.values[name] = *on ? "true" : "false";
    }
    return nullptr;
  }
  if (!has_value) {
    if (i >= args.size()) {
      return NewError("option " + Typed(s) + " needs a value");
    }
    // The next argument is taken whatever it looks like, even "--" or another option.
    value = args[i++];
  }
  // A repeated option keeps its last value.
  r.values[name] = value;
  return nullptr;
}

bool IsOption(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-' && arg != "--"; }

// Reads options up to a lone "--", which is consumed. With `interleaved`
// positional arguments may stand among the options: those found among or
// after the options come first, then those that stood before the first
// option. Without it the options end at the first positional argument.
Result<ParseResult> ParseFlags(const std::vector<Flag>& flags, const std::vector<std::string>& args,
                               bool interleaved) {
  ParseResult r;
  std::vector<std::string> before, among;
  bool seen_option = false;
  size_t i = 0;
  while (i < args.size()) {
    const std::string& s = args[i];
    if (s == "--") {
      ++i;
      break;
    }
    if (!IsOption(s)) {
      // Leaves i at this argument, so the command name and everything behind it are copied
      // unparsed below.
      if (!interleaved) break;
      (seen_option ? among : before).push_back(s);
      ++i;
      continue;
    }
    seen_option = true;
    if (Error err = ReadOption(flags, args, i, r)) return Fail(std::move(err));
  }
  // Without any option nothing moves: "A -- B" gives A, B.
  std::vector<std::string>& first = seen_option ? among : before;
  // With a boolean f, "A -f B -- C" has A before and B among, which gives B, C, A.
  std::vector<std::string>& last = seen_option ? before : among;
  r.args = std::move(first);
  r.args.insert(r.args.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  r.args.insert(r.args.end(), last.begin(), last.end());
  return r;
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx; a two-byte
// letter counts as one.
size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : strings::Bytes(s)) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

bool Context::Bool(std::string_view name) const {
  auto it = values_.find(name);
  return it != values_.end() && it->second == "true";
}

std::string Context::String(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::string() : it->second;
}

Result<ParseResult> ParseCommandArgs(const std::vector<Flag>& flags, const std::vector<std::string>& tail) {
  return ParseFlags(flags, tail, true);
}

std::string AlignColumns(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  // The test allows pos to equal the size, so text ending in a line break yields a last empty
  // line, and joining the lines restores that break.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  std::string out;
  out.reserve(text.size() + 64);
  for (size_t i = 0; i < lines.size();) {
    if (lines[i].find('\t') == std::string_view::npos) {
      out.append(lines[i]);
      if (i + 1 < lines.size()) out.push_back('\n');
      ++i;
      continue;
    }
    // First pass over a run of tabbed lines: finds its end j and the column width. Cells "ab" and
    // "abcd" give max(4, 6) = 6, so they are followed by four and two spaces.
    size_t j = i, width = 1;
    for (; j < lines.size() && lines[j].find('\t') != std::string_view::npos; ++j) {
      width = std::max(width, CharCount(lines[j].substr(0, lines[j].find('\t'))) + 2);
    }
    for (size_t k = i; k < j; ++k) {
      size_t tab = lines[k].find('\t');
      std::string_view cell = lines[k].substr(0, tab);
      out.append(cell);
      // Cannot go below zero, because width is at least two more than each cell's count in this
      // run.
      out.append(width - CharCount(cell), ' ');
      // Only the first tab of a line is replaced; later ones are copied as they are.
      out.append(lines[k].substr(tab + 1));
      if (k + 1 < lines.size()) out.push_back('\n');
    }
    i = j;
  }
  return out;
}

std::string FlagHelpLine(const Flag& flag) {
  std::string line = (flag.Name.size() == 1 ? "-" : "--") + flag.Name;
  if (flag.TakesValue) line += " value";
  return line + "\t" + flag.Usage;
}

App::App(std::string name, std::string version, output::Output& out, output::Output& err)
    : name_(std::move(name)), version_(std::move(version)), out_(out), err_(err) {
  // The null action is never called, as RunCommand handles "help" by name first.
  commands_.push_back({"help", "Shows a list of commands or help for one command", "[command]", {}, nullptr});
}

// The adapters are declared before the references in the class, so they already exist when out_
// and err_ are bound to them.
App::App(std::string name, std::string version, std::ostream& out, std::ostream& err)
    : name_(std::move(name)),
      version_(std::move(version)),
      own_out_(output::NewStreamOutput(out)),
      own_err_(output::NewStreamOutput(err)),
      out_(*own_out_),
      err_(*own_err_) {
  commands_.push_back({"help", "Shows a list of commands or help for one command", "[command]", {}, nullptr});
}

// The constructors have already put help in, so end() - 1 is valid on the first call. Inserting
// can move the specs, so a pointer from Find must not be kept across it.
void App::Add(CommandSpec command) {
  // The built-in help command stays last.
  commands_.insert(commands_.end() - 1, std::move(command));
}

const CommandSpec* App::Find(std::string_view name) const {
  for (const CommandSpec& c : commands_) {
    if (c.Name == name || (c.Name == "help" && name == "h")) return &c;
  }
  return nullptr;
}

std::string App::CommandHelp(const CommandSpec& c) const {
  std::string text;
  if (command_help_) {
    text = command_help_(c);
  } else {
    text = "NAME:\n   " + c.Name + " - " + c.Description + "\n\nUSAGE:\n   " + c.Usage + "\n";
    if (!c.Flags.empty()) {
      text += "\nOPTIONS:\n";
      for (const Flag& f : c.Flags) text += "   " + FlagHelpLine(f) + "\n";
    }
    text += "\n";
  }
  return AlignColumns(text);
}

std::string App::AppHelp() const {
  std::string text = "NAME:\n   " + name_ + " - A new cli application\n\nUSAGE:\n   " + name_ +
                     " [global options] command [command options] [arguments...]\n\nVERSION:\n   " +
                     version_ + "\n\nCOMMANDS:\n";
  for (const CommandSpec& c : commands_) {
    std::string names = c.Name == "help" ? "help, h" : c.Name;
    text += "   " + names + "\t" + c.Description + "\n";
  }
  text += "\nGLOBAL OPTIONS:\n   --help, -h\tshow help\n   --version, -v\tprint the version\n";
  return AlignColumns(text);
}

// Run also comes here for an unknown command, which is how that case gets its message and status
// 3.
int App::ShowCommandHelp(std::string_view name) {
  if (const CommandSpec* c = Find(name)) {
    out_.Write(CommandHelp(*c));
    return 0;
  }
  err_.Write("No help topic for '" + strings::Printable(name) + "'\n");
  return 3;
}

// Help is settled before option parsing, so its arguments are not checked against flags. Other
// commands need a non-empty Action, since calling an empty std::function throws.
int App::RunCommand(const CommandSpec& command, const std::vector<std::string>& tail) {
  if (command.Name == "help") {
    if (!tail.empty() && tail[0] != "-h" && tail[0] != "--help") return ShowCommandHelp(tail[0]);
    out_.Write(AppHelp());
    return 0;
  }
  Result<ParseResult> parsed = ParseCommandArgs(command.Flags, tail);
  if (!parsed) {
    out_.Write("Incorrect Usage.\n" + ErrorText(parsed.error()) + "\n\n" + CommandHelp(command));
    return 2;
  }
  if (parsed->help) {
    out_.Write(CommandHelp(command));
    return 0;
  }
  return command.Action(Context(std::move(parsed->args), std::move(parsed->values)));
}

int App::Run(const std::vector<std::string>& argv) {
  // An argv that is empty or holds only the program name gives an empty list, which ends in the
  // application help.
  std::vector<std::string> rest(argv.size() > 1 ? argv.begin() + 1 : argv.end(), argv.end());
  static const std::vector<Flag> kAppFlags{{"version", "", false}, {"v", "", false}};
  // Stops at the command name: "-v" before it prints the version, while "-v" after it belongs to
  // the command.
  Result<ParseResult> parsed = ParseFlags(kAppFlags, rest, false);
  if (!parsed) {
    out_.Write("Incorrect Usage.\n" + ErrorText(parsed.error()) + "\n\n" + AppHelp());
    return 2;
  }
  ParseResult& app = *parsed;
  if (app.help) {
    out_.Write(AppHelp());
    return 0;
  }
  const Context options({}, std::move(app.values));
  if (options.Bool("version") || options.Bool("v")) {
    out_.Write(name_ + " version " + version_ + "\n");
    return 0;
  }
  if (app.args.empty()) {
    out_.Write(AppHelp());
    return 0;
  }
  const std::string& name = app.args[0];
  const CommandSpec* command = Find(name);
  if (!command) return ShowCommandHelp(name);
  return RunCommand(*command, std::vector<std::string>(app.args.begin() + 1, app.args.end()));
}

}  // namespace sdk::common::cli
