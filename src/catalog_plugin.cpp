#include "catalog_plugin.h"

#include "plugin/commands/command_table.h"
#include "plugin/errors/composed_error.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/t.h"
#include "plugin/version/version.h"
#include "sdk/platform/console.h"
#include "sdk/skyloft/terminal/color.h"
#include "sdk/skyloft/trace/printer.h"

#include <cstring>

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
                  sdk::common::output::Output& out) {
  k.Setup(ui, context);
  sdk::common::Error err = k.Run(args);
  if (err == plugin::errors::ErrInvalidUsage) {
    ui.Failed("Incorrect Usage.");
    out.Write(sdk::common::cli::AlignColumns(RenderCommandHelp(commandSpec(k.GetMetadata()))));
    return 2;
  }
  if (err) {
    ui.Failed(plugin::errors::ShownText(err));
    return 1;
  }
  return 0;
}

sdk::common::cli::CommandSpec commandSpec(plugin::command::CommandMetadata md) {
  return {std::move(md.Name), std::move(md.Description), std::move(md.Usage),
          md.Flags ? std::move(*md.Flags) : std::vector<sdk::common::cli::Flag>{}, nullptr};
}

std::optional<std::vector<sdk::plugin::Flag>> convertToPluginFlags(
    const std::optional<std::vector<sdk::common::cli::Flag>>& flags) {
  if (!flags) return std::nullopt;
  std::vector<sdk::plugin::Flag> out;
  out.reserve(flags->size());
  for (const auto& f : *flags) out.push_back({f.Name, f.Usage, false});
  return out;
}

CatalogPlugin::CatalogPlugin()
    : out_(sdk::common::output::StandardOutput()), err_(sdk::common::output::StandardError()) {}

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
  ui_ = in_ ? terminal::NewUI(*in_, *out_stream_) : terminal::NewStdUI();

  sdk::common::cli::App app("skyloft catalog", plugin::version::PLUGIN_VERSION.String(), out_, err_);
  app.SetCommandHelp(RenderCommandHelp);
  // The command objects live for the whole run; the app's actions refer to them.
  std::vector<std::unique_ptr<plugin::command::Command>> commands = plugin::commands::NewCommands();
  for (auto& cmd : commands) {
    sdk::common::cli::CommandSpec spec = commandSpec(cmd->GetMetadata());
    plugin::command::Command* k = cmd.get();
    spec.Action = [this, k, &context](const sdk::common::cli::Context& c) {
      return commandAction(*k, *ui_, context, c, out_);
    };
    app.Add(std::move(spec));
  }

  std::vector<std::string> argv{"catalog"};
  argv.insert(argv.end(), args.begin(), args.end());
  int status = app.Run(argv);
  out_.Flush();
  if (const int err = out_.Error()) {
    err_.Write(std::string("cannot write the output: ") + std::strerror(err) + "\n");
    err_.Flush();
    status = 1;
  }
  return status;
}

}  // namespace catalog
