#pragma once

#include "plugin/models/service_broker_params.h"
#include "sdk/common/error.h"
#include "sdk/common/json/raw_object.h"
#include "sdk/skyloft/terminal/ui.h"

#include <string>
#include <string_view>
#include <vector>

namespace plugin::commands {

// The JSON text of a broker argument: the argument itself when, trimmed of
// surrounding white space, it starts with "{"; otherwise the whole content of
// the file it names (not trimmed), which may also be a pipe such as
// /dev/stdin or a character device. Errors: "File '<name>' does not exist."
// with the trimmed name, or the read error unchanged.
sdk::common::Result<std::string> getServiceBrokerJSON(std::string_view argument);

// Checks the broker JSON, the first failing check deciding: it decodes
// ("Invalid service broker JSON: " and the decoder's description), has a
// name, a URL, a password when it has a user name, and unless visibilities
// are ignored at least one visibility, each with an organization name.
sdk::common::Result<models::ServiceBrokerParams> validateBrokerJSON(std::string_view text);
// The same checks on a text already read.
sdk::common::Result<models::ServiceBrokerParams> validateBrokerJSON(
    const sdk::common::Result<sdk::common::json::RawDocument>& doc);

// A checked broker argument: the broker's name and the object to send.
struct BrokerInput {
  std::string Name;
  sdk::common::json::RawObject Params;
};

// getServiceBrokerJSON, then the text read once: validateBrokerJSON on it,
// then the object as written, which must not repeat a key.
sdk::common::Result<BrokerInput> getServiceBrokerParams(std::string_view argument);

// The end of a create or update: OK, then `done` without warnings, or an
// empty line, `doneWithWarnings` and each warning as received; then an empty
// line.
void sayBrokerChanged(sdk::skyloft::terminal::UI& ui, const std::vector<std::string>& warnings,
                      const std::string& done, const std::string& doneWithWarnings);

}  // namespace plugin::commands
