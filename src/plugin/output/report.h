#pragma once

#include "sdk/common/error.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace plugin::output {

// How a command run writes its outcome to standard output: the terminal
// texts, or one JSON document (OFFERKEEP_OUTPUT=json).
enum class Format { Text, JSON };

// The variable that chooses the format.
inline constexpr std::string_view kFormatVariable = "OFFERKEEP_OUTPUT";

// The format a value of kFormatVariable names: unset or empty and "text"
// are Text, "json" is JSON (both exactly, in lower case); any other value
// is an error that names the accepted ones.
sdk::common::Result<Format> ParseFormat(const std::optional<std::string>& value);

// The error a question gives in JSON mode, where nobody can answer it:
// recognised by identity; its text names -f.
extern const sdk::common::Error ErrConfirmationNeedsForce;

// What one command run read or changed, for the JSON document. In Text mode
// it keeps nothing and commands skip building records (check JSON()).
//
// The document of a successful run is the result the command set (an
// object; {} when it set none). The document of a failed run is
// {"error": ErrorRecord(err)}, followed by the members of the result when
// the command set one (a verification that found faults keeps its
// findings beside the error).
class Report {
 public:
  explicit Report(Format format = Format::Text) : format_(format) {}

  bool JSON() const { return format_ == Format::JSON; }

  // Replaces the result. Ignored in Text mode.
  void SetResult(nlohmann::ordered_json result);
  const nlohmann::ordered_json& Result() const { return result_; }

  // The whole document, indented as the host's JSON writer indents, with a
  // final line break.
  std::string Document(const sdk::common::Error& err) const;

 private:
  Format format_;
  nlohmann::ordered_json result_;  // null until set
};

// A Text mode report that keeps nothing: what a command reports to before
// (or without) being given one.
Report& TextReport();

// The error member of a failed run's document:
//   message  the error's text as the terminal shows it, without colours
//   kind     what went wrong, one of ErrorKind's words
//   status   the HTTP status of the answer the error came from (when one
//            was received)
//   code     the catalog's own error code (when its error body carried one)
nlohmann::ordered_json ErrorRecord(const sdk::common::Error& err);

// The kind of an error, as a script tells errors apart. These words are a
// stable contract: a new kind may be added, none is renamed or reused.
//   "usage"                  the arguments do not fit the command's usage
//   "unknown_command"        the command line names no command (set by the
//                            shell, which runs no command then)
//   "confirmation_required"  a question JSON mode cannot ask (-f missing)
//   "not_logged_in"          no API endpoint is set or nobody is logged in
//   "unsupported"            the target cannot do the operation (no IAM
//                            token service, not the public cloud)
//   "invalid_argument"       an argument was read but is unusable: a blank
//                            name, broker JSON that does not parse or lacks
//                            a required member, a missing file, a rename
//                            without --allow-rename; nothing was sent
//   "not_found"              the named thing does not exist
//   "verification_failed"    service-metadata-verify found a fault in the
//                            metadata (the document's findings name it)
//   "authentication"         the token service refused or the login expired
//   "server"                 a service answered with an error
//   "configuration"          a configuration file (the host's, the Cloud
//                            Foundry one, the plug-in's settings) could not
//                            be read or saved; the run stopped there
//   "error"                  anything else (transport, files, settings)
std::string ErrorKind(const sdk::common::Error& err);

// Kind words that an error is marked with where it is made (WithKind).
inline constexpr std::string_view kUsage = "usage";
inline constexpr std::string_view kUnknownCommand = "unknown_command";
inline constexpr std::string_view kNotLoggedIn = "not_logged_in";
inline constexpr std::string_view kUnsupported = "unsupported";
inline constexpr std::string_view kInvalidArgument = "invalid_argument";
inline constexpr std::string_view kVerificationFailed = "verification_failed";
inline constexpr std::string_view kNotFound = "not_found";
inline constexpr std::string_view kConfiguration = "configuration";

// The document of a run that err, a load or save error of a configuration
// file, ends: {"error": ErrorRecord(err)} of the kind "configuration".
std::string ConfigurationErrorDocument(const sdk::common::Error& err);

// err marked as being of `kind` (one of the words above). The result has
// err's text, shows as err shows, and As<T> finds in it what it finds in
// err; only ErrorKind reads the mark. A null err stays null.
sdk::common::Error WithKind(std::string_view kind, sdk::common::Error err);

}  // namespace plugin::output
