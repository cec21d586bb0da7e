#pragma once

#include "sdk/common/error.h"

#include <functional>
#include <string>

namespace sdk::plugin {

// A load or save error of a configuration file ends the run with status 1
// and a line on standard error. A plug-in that owes its caller something on
// standard output whatever happens (a document a script reads) names here
// what that output is for the error; by default nothing is written.
//
// Set it before the run starts (before the configuration is opened); it is
// read, not locked, when an error ends the run.
using ConfigurationErrorOutput = std::function<std::string(const common::Error&)>;
void SetConfigurationErrorOutput(ConfigurationErrorOutput output);

// What a run that err ends owes standard output, written there after what
// standard output already holds; called by the exit paths just before they
// end the process. Nothing happens without a hook.
void WriteConfigurationErrorOutput(const common::Error& err);

}  // namespace sdk::plugin
