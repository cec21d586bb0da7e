#include "sdk/common/cli/app.h"

#include <ostream>

namespace sdk::common::cli {
namespace {

bool ParseBoolValue(std::string_view v, bool& out) {
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (v == t) return out = true, true;
  }
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (v == f) return out = false, true;
  }
  return false;
}

const Flag* FindFlag(const std::vector<Flag>& flags, std::string_view name) {
  for (const Flag& f : flags) {
    if (f.Name == name) return &f;
  }
  return nullptr;
}

// Reads options from the front of args until the first positional argument
// or a lone "--" (which is consumed); the rest are positional.
ParseResult ParseFlags(const std::vector<Flag>& flags, const std::vector<std::string>& args) {
  static const Flag kHelp{"help", "", false};
  static const Flag kH{"h", "", false};
  ParseResult r;
  size_t i = 0;
  while (i < args.size()) {
    const std::string& s = args[i];
    if (s.size() < 2 || s[0] != '-') break;
    size_t dashes = 1;
    if (s[1] == '-') {
      dashes = 2;
      if (s.size() == 2) {
        ++i;
        break;
      }
    }
    std::string name = s.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      r.error = "bad flag syntax: " + s;
      return r;
    }
    ++i;
    std::string value;
    bool has_value = false;
    if (size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      has_value = true;
    }
    const Flag* flag = FindFlag(flags, name);
    if (!flag && (name == "help" || name == "h")) flag = name == "help" ? &kHelp : &kH;
    if (!flag) {
      r.error = "flag provided but not defined: -" + name;
      return r;
    }
    if (!flag->TakesValue) {
      bool on = true;
      if (has_value && !ParseBoolValue(value, on)) {
        r.error = "invalid boolean value \"" + value + "\" for -" + name + ": parse error";
        return r;
      }
      if (flag == &kHelp || flag == &kH) {
        r.help = on;
      } else {
        r.values[name] = on ? "true" : "false";
      }
      continue;
    }
    if (!has_value) {
      if (i >= args.size()) {
        r.error = "flag needs an argument: -" + name;
        return r;
      }
      value = args[i++];
    }
    r.values[name] = value;
  }
  r.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return r;
}

size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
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

ParseResult ParseCommandArgs(const std::vector<Flag>& flags, const std::vector<std::string>& tail) {
  ptrdiff_t first_flag = -1, terminator = -1;
  for (size_t i = 0; i < tail.size(); ++i) {
    const std::string& a = tail[i];
    if (a == "--") {
      terminator = static_cast<ptrdiff_t>(i);
      break;
    }
    if (a == "-") continue;
    if (a.starts_with("-") && first_flag == -1) first_flag = static_cast<ptrdiff_t>(i);
  }
  if (first_flag == -1) return ParseFlags(flags, tail);
  // Positional arguments before the first option go behind the options.
  std::vector<std::string> ordered;
  auto end = terminator == -1 ? tail.end() : tail.begin() + terminator;
  ordered.insert(ordered.end(), tail.begin() + first_flag, end);
  ordered.insert(ordered.end(), tail.begin(), tail.begin() + first_flag);
  ordered.insert(ordered.end(), end, tail.end());
  return ParseFlags(flags, ordered);
}

std::string AlignColumns(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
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
    size_t j = i, width = 1;
    for (; j < lines.size() && lines[j].find('\t') != std::string_view::npos; ++j) {
      width = std::max(width, CharCount(lines[j].substr(0, lines[j].find('\t'))) + 2);
    }
    for (size_t k = i; k < j; ++k) {
      size_t tab = lines[k].find('\t');
      std::string_view cell = lines[k].substr(0, tab);
      out.append(cell);
      out.append(width - CharCount(cell), ' ');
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

App::App(std::string name, std::string version, std::ostream& out, std::ostream& err)
    : name_(std::move(name)), version_(std::move(version)), out_(out), err_(err) {
  commands_.push_back({"help", "Shows a list of commands or help for one command", "[command]", {}, nullptr});
}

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

int App::ShowCommandHelp(std::string_view name) {
  if (const CommandSpec* c = Find(name)) {
    out_ << CommandHelp(*c);
    return 0;
  }
  err_ << "No help topic for '" << name << "'\n";
  return 3;
}

int App::RunCommand(const CommandSpec& command, const std::vector<std::string>& tail) {
  if (command.Name == "help") {
    if (!tail.empty() && tail[0] != "-h" && tail[0] != "--help") return ShowCommandHelp(tail[0]);
    out_ << AppHelp();
    return 0;
  }
  ParseResult parsed = ParseCommandArgs(command.Flags, tail);
  if (!parsed.error.empty()) {
    out_ << "Incorrect Usage.\n\n" << CommandHelp(command);
    return 0;
  }
  if (parsed.help) {
    out_ << CommandHelp(command);
    return 0;
  }
  return command.Action(Context(std::move(parsed.args), std::move(parsed.values)));
}

int App::Run(const std::vector<std::string>& argv) {
  std::vector<std::string> rest(argv.size() > 1 ? argv.begin() + 1 : argv.end(), argv.end());
  static const std::vector<Flag> kAppFlags{{"version", "", false}, {"v", "", false}};
  ParseResult app = ParseFlags(kAppFlags, rest);
  if (!app.error.empty()) {
    out_ << "Incorrect Usage.\n\n" << AppHelp();
    return 0;
  }
  if (app.help) {
    out_ << AppHelp();
    return 0;
  }
  if (Context(app.args, app.values).Bool("version") || Context(app.args, app.values).Bool("v")) {
    out_ << name_ << " version " << version_ << "\n";
    return 0;
  }
  if (app.args.empty()) {
    out_ << AppHelp();
    return 0;
  }
  const std::string& name = app.args[0];
  const CommandSpec* command = Find(name);
  if (!command) return ShowCommandHelp(name);
  return RunCommand(*command, std::vector<std::string>(app.args.begin() + 1, app.args.end()));
}

}  // namespace sdk::common::cli
