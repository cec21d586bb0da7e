/*
 * Turns the broker argument of the create and update commands into a checked name and the object
 * to send, and prints the common ending of both. getServiceBrokerParams drives the rest: it
 * obtains the text, parses it, has the decoded fields validated and then takes the raw object from
 * the same parsed document. The first failure ends the chain, so a caller holding a BrokerInput
 * knows that every check has passed.
 */
#include "plugin/commands/service_broker_input.h"

#include "plugin/commands/shown.h"
#include "plugin/i18n/t.h"
#include "plugin/output/report.h"
#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/common/strings/strings.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::Fail;
using sdk::common::NewError;
using sdk::common::Result;

namespace {

// An argument that was read but cannot be used; nothing is sent for it.
sdk::common::Error invalidArgument(std::string text) {
  return plugin::output::WithKind(plugin::output::kInvalidArgument, NewError(std::move(text)));
}

}  // namespace

Result<std::string> getServiceBrokerJSON(std::string_view argument) {
  std::string trimmed(sdk::common::strings::TrimSpace(argument));
  // The first character alone decides: `  {"name":"b"} ` comes back without its outer spaces,
  // while `["b"]` is taken for a file name.
  if (trimmed.starts_with("{")) return trimmed;
  if (sdk::common::file_helpers::FileExists(trimmed))
    return sdk::common::file_helpers::ReadFileOrStream(trimmed);
  return Fail(invalidArgument(T("File '{{.FileName}}' does not exist.", {{"FileName", trimmed}})));
}

Result<models::ServiceBrokerParams> validateBrokerJSON(std::string_view text) {
  return validateBrokerJSON(sdk::common::json::RawDocument::Parse(text));
}

Result<models::ServiceBrokerParams> validateBrokerJSON(const Result<sdk::common::json::RawDocument>& doc) {
  Result<models::ServiceBrokerParams> params =
      doc ? models::DecodeServiceBrokerParams(doc->Value()) : Fail(doc.error());
  // Covers both a text that did not parse and one that parsed but did not decode.
  if (!params) {
    // The parser's own prefix would only repeat what the message says.
    std::string why = params.error()->Error();
    // For example, "invalid JSON: unexpected end" is cut to "unexpected end" before the message's
    // own prefix goes in front.
    if (why.starts_with("invalid JSON: ")) why.erase(0, std::string_view("invalid JSON: ").size());
    return Fail(invalidArgument(T("Invalid service broker JSON: " + why)));
  }
  const models::ServiceBrokerParams& p = *params;
  // A blank name could never be named again on the command line.
  if (sdk::common::strings::TrimSpace(p.Name).empty())
    return Fail(invalidArgument(T("Service broker's name is required.")));
  if (p.URL.empty()) return Fail(invalidArgument(T("Service broker's URL is required.")));
  // A password without a user name passes; the reverse does not.
  if (!p.AuthUsername.empty() && p.AuthPassword.empty())
    return Fail(invalidArgument(T("'auth_password' is required.")));
  // Ignoring visibilities skips the whole block, including the organization names. Otherwise an
  // absent list and an empty one fail alike, and one entry without an organization rejects the
  // document.
  if (!p.IgnoreVisibilities) {
    if (!p.Visibilities || p.Visibilities->empty())
      return Fail(invalidArgument(T("Service broker's visibilities are required.")));
    for (const models::Visibility& v : *p.Visibilities) {
      if (v.Orgnization.empty())
        return Fail(invalidArgument(T("Organization name in service broker's visibility is required.")));
    }
  }
  return params;
}

Result<BrokerInput> getServiceBrokerParams(std::string_view argument) {
  Result<std::string> text = getServiceBrokerJSON(argument);
  if (!text) return Fail(text.error());
  Result<sdk::common::json::RawDocument> doc = sdk::common::json::RawDocument::Parse(*text);
  // A parse failure is not tested here because validateBrokerJSON reports it. Once params holds a
  // value, doc does too, which is what makes the dereference below valid.
  Result<models::ServiceBrokerParams> params = validateBrokerJSON(doc);
  if (!params) return Fail(params.error());
  Result<sdk::common::json::RawObject> object = doc->Object();
  if (!object) return Fail(plugin::output::WithKind(plugin::output::kInvalidArgument, object.error()));
  // The checks above saw the last of two equal keys; a service might take the
  // first, and so rename past the rename rule.
  if (std::optional<std::string> key = object->RepeatedKey()) {
    // With {"name":"a","name":"b"} the checks passed on "b"; the repeated "name" is refused here,
    // so neither value is sent.
    return Fail(
        invalidArgument("Invalid service broker JSON: the key \"" + *key + "\" appears more than once"));
  }
  return BrokerInput{.Name = params->Name, .Params = std::move(*object)};
}

void sayBrokerChanged(sdk::skyloft::terminal::UI& ui, const std::vector<std::string>& warnings,
                      const std::string& done, const std::string& doneWithWarnings) {
  ui.Ok();
  if (warnings.empty()) {
    ui.Say(done);
  } else {
    // The leading line break makes the empty line between OK and the warning text.
    ui.Say("\n" + doneWithWarnings);
    for (const std::string& w : warnings) ui.Say(shown(w));
  }
  ui.Say("");
}

}  // namespace plugin::commands
