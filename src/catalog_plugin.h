#pragma once

#include "plugin/command/command.h"
#include "plugin/output/report.h"
#include "sdk/common/cli/app.h"
#include "sdk/common/output/output.h"
#include "sdk/plugin/plugin.h"
#include "sdk/skyloft/terminal/ui.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace catalog {

// The catalog plug-in: its metadata and the dispatch of one command run.
class CatalogPlugin : public sdk::plugin::Plugin {
 public:
  // Output goes to the given streams (standard output and error by default).
  // A run whose output could not all be written to them ends with status 1
  // and a line on the error stream that says why.
  CatalogPlugin();
  CatalogPlugin(std::istream& in, std::ostream& out, std::ostream& err);

  sdk::plugin::PluginMetadata GetMetadata() override;
  std::string MetadataName() override;
  // Parses "catalog" followed by args and runs the named command; returns
  // the exit status (0 success or help; 1 a command error; 2 invalid usage
  // or rejected options; 3 an unknown command name).
  int Run(sdk::plugin::PluginContext& context, const std::vector<std::string>& args) override;

 private:
  std::istream* in_ = nullptr;  // null: standard input
  std::ostream* out_stream_ = nullptr;
  std::unique_ptr<sdk::common::output::Output> own_out_, own_err_;  // adapters of the given streams
  sdk::common::output::Output& out_;
  sdk::common::output::Output& err_;
  std::unique_ptr<sdk::skyloft::terminal::UI> ui_;

  // Flushes the output; a failed write turns status into 1, with a line on
  // the error stream.
  int finish(int status);
};

// In JSON mode (as the environment chooses it), a configuration file that
// cannot be read or saved ends the run with its error document on standard
// output as well; call before the host's configuration is opened. Text mode
// and a format value that is refused leave that exit as it is.
void InitConfigurationErrorOutput();

// The framework's form of a command's options.
std::optional<std::vector<sdk::plugin::Flag>> convertToPluginFlags(
    const std::optional<std::vector<sdk::common::cli::Flag>>& flags);

// Runs command k (Setup, then Run) and reports its result: FAILED and the
// error's text with status 1, or for the invalid-usage signal FAILED,
// "Incorrect Usage." and the command's help (from its metadata) with status
// 2; 0 on success. With a JSON mode report, the run's one document goes to
// out instead (the same statuses) and the UI is expected to be quiet.
int commandAction(plugin::command::Command& k, sdk::skyloft::terminal::UI& ui,
                  sdk::plugin::PluginContext& context, const sdk::common::cli::Context& args,
                  sdk::common::output::Output& out,
                  plugin::output::Report& report = plugin::output::TextReport());

// The application's form of a command's metadata, without its action.
sdk::common::cli::CommandSpec commandSpec(plugin::command::CommandMetadata md);

// Builds the command help layout with the plug-in's translation function in
// force (start-up, after that function is set).
void InitCommandHelp();

// The command help layout, with headings translated when it is first used.
std::string RenderCommandHelp(const sdk::common::cli::CommandSpec& command);

}  // namespace catalog
