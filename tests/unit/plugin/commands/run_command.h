#pragma once

// Runs one command object over in-memory streams, colours off (or on) for
// the run.

#include "plugin/command/command.h"
#include "sdk/skyloft/terminal/ui.h"
#include "support/scoped_colors.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace plugin::commands::testing {

struct Outcome {
  std::string out;
  sdk::common::Error err;
};

// Sets the command up with a UI reading `input`, then runs it with the
// arguments and the options that are set (name to value, "true" for a flag).
inline Outcome RunCommand(command::Command& cmd, sdk::plugin::PluginContext& context,
                          std::vector<std::string> args,
                          std::map<std::string, std::string, std::less<>> options = {},
                          const std::string& input = "", bool colors = false) {
  support::ScopedColors scopedColors(colors);
  std::istringstream in(input);
  std::ostringstream out;
  auto ui = sdk::skyloft::terminal::NewUI(in, out);
  cmd.Setup(*ui, context);
  sdk::common::Error err = cmd.Run(sdk::common::cli::Context(std::move(args), std::move(options)));
  return {out.str(), err};
}

}  // namespace plugin::commands::testing
