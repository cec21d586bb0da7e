#pragma once

#include "plugin/output/report.h"
#include "sdk/common/cli/app.h"
#include "sdk/common/error.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/skyloft/terminal/ui.h"

#include <optional>
#include <string>
#include <vector>

namespace plugin::command {

// What a command says about itself.
struct CommandMetadata {
  std::string Namespace;
  std::string Name;
  std::string Description;
  std::string Usage;
  std::optional<std::vector<sdk::common::cli::Flag>> Flags;
};

// A catalog command.
class Command {
 public:
  virtual ~Command() = default;
  // Side-effect free apart from translating texts; callable on a fresh object.
  virtual CommandMetadata GetMetadata() = 0;
  // Runs the command on the parsed command line.
  virtual sdk::common::Error Run(const sdk::common::cli::Context& c) = 0;
  // Called once, right before Run: keeps the UI and the context and builds
  // the service clients the command needs.
  virtual void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) = 0;

  // Where the run puts the records it read or changed for the JSON
  // document (OFFERKEEP_OUTPUT=json); a Text mode report that keeps nothing
  // until the shell gives another. Build records only when report().JSON().
  void UseReport(output::Report& report) { report_ = &report; }

 protected:
  output::Report& report() const { return *report_; }

 private:
  output::Report* report_ = &output::TextReport();
};

// The shape of every command that does work:
//
//   struct ServiceBrokerOptions { std::string Name; };
//
//   class ServiceBroker : public command::CommandWithOptions<ServiceBrokerOptions> {
//    public:
//     CommandMetadata GetMetadata() override;
//     void Setup(UI& ui, PluginContext& context) override;  // ui_ = &ui; context_ = &context;
//                                                           // then the repositories
//     Result<ServiceBrokerOptions> parseArgs(const cli::Context& c) const override;
//     Error run(const ServiceBrokerOptions& options) override;
//    private:
//     UI* ui_ = nullptr;                                    // set by Setup, never null in run
//     PluginContext* context_ = nullptr;
//     std::unique_ptr<api::ServiceBrokers> serviceBrokers_;
//   };
//
// parseArgs only reads the command line: it checks the positional
// arguments and flags and gives the options, or ErrInvalidUsage when they do
// not fit the usage; it touches neither the UI nor the context. run does the
// work in the order the command's behaviour fixes (guard, progress message,
// repository call, result) through ui_ and the repositories. Run is parseArgs
// then run. Tests check the argument rules through parseArgs as one table
// and the behaviour through run or Run. A command that works through one
// repository derives from RepositoryCommand (repository_command.h), which
// holds ui_, context_ and repository_ and does Setup.
template <typename Options>
class CommandWithOptions : public Command {
 public:
  sdk::common::Error Run(const sdk::common::cli::Context& c) final {
    sdk::common::Result<Options> options = parseArgs(c);
    if (!options) return options.error();
    return run(*options);
  }

  virtual sdk::common::Result<Options> parseArgs(const sdk::common::cli::Context& c) const = 0;
  virtual sdk::common::Error run(const Options& options) = 0;
};

}  // namespace plugin::command
