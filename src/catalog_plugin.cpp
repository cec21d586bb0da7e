/*
 * Runs one command line of the plug-in and reports its result as text or as a single JSON
 * document. Run reads the format, turns the command objects into an application, and each action
 * goes through commandAction, which maps the command's error to a status and writes the result.
 * GetMetadata draws on the same command list as Run, so what the host is told matches what can be
 * dispatched. The paths out of Run end in finish, where a failed write can still change the
 * status.
 */
#include "catalog_plugin.h"

#include "plugin/commands/command_table.h"
#include "plugin/errors/composed_error.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/t.h"
#include "plugin/output/quiet_ui.h"
#include "plugin/output/report.h"
#include "plugin/version/version.h"
#include "sdk/common/env/env.h"
#include "sdk/platform/console.h"
#include "sdk/plugin/configuration_errors.h"
#include "sdk/skyloft/terminal/color.h"
#include "sdk/skyloft/trace/printer.h"

#include <cstring>
#include <sstream>

namespace catalog {
namespace {

using plugin::i18n::T;

struct HelpHeadings {
  std::string name, alias, usage, options;
};

// Built once, with the plug-in's translation function in force at first use.
const HelpHeadings& Headings() {
  static const HelpHeadings headings{T("NAME:"), T("ALIAS:"), T("USAGE:"), T("OPTIONS:")};
  return headings;
}

}  // namespace

// Called only for its side effect: the static inside Headings is filled now and keeps these texts
// even if the translation function changes later.
void InitCommandHelp() { Headings(); }

std::string RenderCommandHelp(const sdk::common::cli::CommandSpec& c) {
  const HelpHeadings& h = Headings();
  std::string text =
      h.name + "\n   " + c.Name + " - " + c.Description + "\n\n" + h.usage + "\n   " + c.Usage + "\n";
  if (!c.Flags.empty()) {
    text += "\n" + h.options + "\n";
    for (const auto& f : c.Flags) text += "   " + sdk::common::cli::FlagHelpLine(f) + "\n";
  }
  return text + "\n";
}

int commandAction(plugin::command::Command& k, sdk::skyloft::terminal::UI& ui,
                  sdk::plugin::PluginContext& context, const sdk::common::cli::Context& args,
                  sdk::common::output::Output& out, plugin::output::Report& report) {
  // The report is handed over before Setup and Run, and the same object is asked for the document
  // afterwards.
  k.UseReport(report);
  k.Setup(ui, context);
  sdk::common::Error err = k.Run(args);
  // The usage signal is tested first because it is an error too and would otherwise end as status
  // 1.
  const int status = err == plugin::errors::ErrInvalidUsage ? 2 : err ? 1 : 0;
  if (report.JSON()) {
    // Success produces a document as well; err is then empty.
    out.Write(report.Document(err));
    return status;
  }
  if (status == 2) {
    ui.Failed("Incorrect Usage.");
    out.Write(sdk::common::cli::AlignColumns(RenderCommandHelp(commandSpec(k.GetMetadata()))));
  } else if (status == 1) {
    ui.Failed(plugin::errors::ShownText(err));
  }
  return status;
}

namespace {

// The JSON document of a run the command line ended before any command ran
// (rejected options, an unknown command): the application's text up to its
// help, on one line.
std::string applicationErrorDocument(const std::string& text, int status) {
  // Without a blank line find gives npos and substr keeps the whole text. "Bad option\nTry
  // help\n\nNAME:..." becomes "Bad option Try help". Trailing newlines are dropped before the loop
  // below, or they would turn into trailing spaces.
  std::string message = text.substr(0, text.find("\n\n"));
  while (!message.empty() && message.back() == '\n') message.pop_back();
  for (char& c : message) {
    if (c == '\n') c = ' ';
  }
  namespace output = plugin::output;
  // Only status 3 means an unknown command; any other status passed here is reported as a usage
  // error.
  return output::Report(output::Format::JSON)
      .Document(output::WithKind(status == 3 ? output::kUnknownCommand : output::kUsage,
                                 sdk::common::NewError(std::move(message))));
}

}  // namespace

void InitConfigurationErrorOutput() {
  sdk::common::Result<plugin::output::Format> format =
      plugin::output::ParseFormat(sdk::common::env::Lookup(plugin::output::kFormatVariable));
  if (format && *format == plugin::output::Format::JSON) {
    sdk::plugin::SetConfigurationErrorOutput(plugin::output::ConfigurationErrorDocument);
  }
}

sdk::common::cli::CommandSpec commandSpec(plugin::command::CommandMetadata md) {
  // md is a by-value copy, so its strings can be moved out. An absent option list becomes an empty
  // one, and the null action is filled in by Run.
  return {std::move(md.Name), std::move(md.Description), std::move(md.Usage),
          md.Flags ? std::move(*md.Flags) : std::vector<sdk::common::cli::Flag>{}, nullptr};
}

std::optional<std::vector<sdk::plugin::Flag>> convertToPluginFlags(
    const std::optional<std::vector<sdk::common::cli::Flag>>& flags) {
  // An absent list stays absent and is not turned into an empty one.
  if (!flags) return std::nullopt;
  std::vector<sdk::plugin::Flag> out;
  out.reserve(flags->size());
  for (const auto& f : *flags) out.push_back({f.Name, f.Usage, false});
  return out;
}

// in_ stays null here, which is what makes Run choose the standard UI.
CatalogPlugin::CatalogPlugin()
    : out_(sdk::common::output::StandardOutput()), err_(sdk::common::output::StandardError()) {}

// The references bind to the adapters, so own_out_ and own_err_ must stay declared before out_ and
// err_ in the class: members are initialized in declaration order, and the other order would
// dereference null pointers.
CatalogPlugin::CatalogPlugin(std::istream& in, std::ostream& out, std::ostream& err)
    : in_(&in),
      out_stream_(&out),
      own_out_(sdk::common::output::NewStreamOutput(out)),
      own_err_(sdk::common::output::NewStreamOutput(err)),
      out_(*own_out_),
      err_(*own_err_) {}

namespace {
constexpr std::string_view kPluginName = "offerkeep";
}  // namespace

std::string CatalogPlugin::MetadataName() { return std::string(kPluginName); }

sdk::plugin::PluginMetadata CatalogPlugin::GetMetadata() {
  sdk::plugin::PluginMetadata m;
  m.Name = kPluginName;
  m.Version = plugin::version::PLUGIN_VERSION;
  m.MinCliVersion = plugin::version::MIN_CLI_VERSION;
  std::vector<sdk::plugin::Command> commands;
  // These command objects serve only to read the metadata and are destroyed on return; Run creates
  // its own.
  std::vector<std::unique_ptr<plugin::command::Command>> all = plugin::commands::NewCommands();
  commands.reserve(all.size());
  for (auto& cmd : all) {
    plugin::command::CommandMetadata md = cmd->GetMetadata();
    commands.push_back({std::move(md.Namespace), std::move(md.Name), "", std::move(md.Description),
                        std::move(md.Usage), convertToPluginFlags(md.Flags)});
  }
  m.Commands = std::move(commands);
  return m;
}

int CatalogPlugin::Run(sdk::plugin::PluginContext& context, const std::vector<std::string>& args) {
  namespace terminal = sdk::skyloft::terminal;
  sdk::skyloft::trace::SetLogger(sdk::skyloft::trace::NewLogger(context.Trace()));
  terminal::SetUserAskedForColors(context.ColorEnabled());
  terminal::InitColorSupport();
  // The UI is made before the format is read because a refused format is reported through it.
  ui_ = in_ ? terminal::NewUI(*in_, *out_stream_) : terminal::NewStdUI();

  sdk::common::Result<plugin::output::Format> format =
      plugin::output::ParseFormat(sdk::common::env::Lookup(plugin::output::kFormatVariable));
  if (!format) {
    ui_->Failed(plugin::errors::ShownText(format.error()));
    return finish(1);
  }
  plugin::output::Report report(*format);
  // The actions below read ui_ when they are called, so they get this quiet UI.
  if (report.JSON()) ui_ = std::make_unique<plugin::output::QuietUI>();

  // In JSON mode the application's own texts (help, rejected options) are
  // held back: a command's run writes the document itself, and a command
  // line that ends before one runs becomes an error document, or its help
  // text when it asked for help.
  std::ostringstream app_out, app_err;
  // Declared after the string streams they write to, so the adapters are destroyed first.
  std::unique_ptr<sdk::common::output::Output> held_out, held_err;
  if (report.JSON()) {
    held_out = sdk::common::output::NewStreamOutput(app_out);
    held_err = sdk::common::output::NewStreamOutput(app_err);
  }
  sdk::common::cli::App app("skyloft catalog", plugin::version::PLUGIN_VERSION.String(),
                            held_out ? *held_out : out_, held_err ? *held_err : err_);
  app.SetCommandHelp(RenderCommandHelp);
  // The command objects live for the whole run; the app's actions refer to them.
  std::vector<std::unique_ptr<plugin::command::Command>> commands = plugin::commands::NewCommands();
  // Tells a command that failed, whose document is already written, from a command line that ended
  // before any command started.
  bool command_ran = false;
  for (auto& cmd : commands) {
    sdk::common::cli::CommandSpec spec = commandSpec(cmd->GetMetadata());
    plugin::command::Command* k = cmd.get();
    spec.Action = [this, k, &context, &report, &command_ran](const sdk::common::cli::Context& c) {
      command_ran = true;
      return commandAction(*k, *ui_, context, c, out_, report);
    };
    app.Add(std::move(spec));
  }

  std::vector<std::string> argv{"catalog"};
  argv.insert(argv.end(), args.begin(), args.end());
  int status = app.Run(argv);
  if (held_out) {
    // The adapters are flushed before the strings are read, so that no text still held in them is
    // missed.
    held_out->Flush();
    held_err->Flush();
    // An unknown command gives status 3 with command_ran false, so a document is built from the
    // held text. Help has status 0 and is passed on as plain text, as is anything the application
    // wrote around a command that ran.
    if (!command_ran && status != 0) {
      out_.Write(applicationErrorDocument(app_out.str() + app_err.str(), status));
    } else {
      out_.Write(app_out.str());
      err_.Write(app_err.str());
    }
  }
  return finish(status);
}

int CatalogPlugin::finish(int status) {
  // Flushing comes first because a write error of buffered text may show only then. The failure
  // replaces any earlier status: a 0 or a 3 both become 1.
  out_.Flush();
  if (const int err = out_.Error()) {
    err_.Write(std::string("cannot write the output: ") + std::strerror(err) + "\n");
    err_.Flush();
    status = 1;
  }
  return status;
}

}  // namespace catalog
