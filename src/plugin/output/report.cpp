/*
 * Turns the outcome of a command run into a JSON document and sorts errors into kinds. A command
 * leaves its result in a Report; Document then puts the record from ErrorRecord in front of it.
 * ErrorRecord asks ErrorKind for the kind and StatusOf for the HTTP status, and both search the
 * error's chain with As. WithKind adds a wrapper to that chain, which ErrorKind looks for before
 * it judges by error type or status.
 */
#include "plugin/output/report.h"

#include "plugin/api/client/resource_catalog_client.h"
#include "plugin/api/client/send.h"
#include "plugin/errors/composed_error.h"
#include "plugin/errors/errors.h"
#include "plugin/errors/model_not_found_error.h"
#include "plugin/errors/server_error.h"
#include "sdk/common/json/host_json.h"
#include "sdk/common/rest/client.h"
#include "sdk/skyloft/authentication/token.h"
#include "sdk/skyloft/terminal/color.h"

namespace plugin::output {

using sdk::common::As;
using sdk::common::Error;

sdk::common::Result<Format> ParseFormat(const std::optional<std::string>& value) {
  if (!value || value->empty() || *value == "text") return Format::Text;
  if (*value == "json") return Format::JSON;
  return sdk::common::Fail(sdk::common::NewError(
      std::string(kFormatVariable) + " must be json or text, not " + sdk::common::json::QuoteString(*value)));
}

const Error ErrConfirmationNeedsForce = sdk::common::NewError(
    "A confirmation cannot be answered when OFFERKEEP_OUTPUT is json: run the command again with -f to go "
    "ahead.");

void Report::SetResult(nlohmann::ordered_json result) {
  if (JSON()) result_ = std::move(result);
}

// The ordered object keeps insertion order, so the error comes first. Result members are assigned
// by key, so one named "error" would replace the record. A result that was never set is null, not
// an object, and adds nothing.
std::string Report::Document(const Error& err) const {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  if (err) doc["error"] = ErrorRecord(err);
  if (result_.is_object()) {
    for (auto it = result_.begin(); it != result_.end(); ++it) doc[it.key()] = it.value();
  }
  return sdk::common::json::MarshalIndent(doc) + "\n";
}

std::string ConfigurationErrorDocument(const Error& err) {
  return Report(Format::JSON).Document(WithKind(kConfiguration, err));
}

Report& TextReport() {
  static Report report(Format::Text);
  return report;
}

namespace {

// The HTTP status of the answer err came from, or 0.
int StatusOf(const Error& err) {
  if (int status = api::client::AnswerStatus(err)) return status;
  if (auto e = As<errors::ServerError>(err)) return e->StatusCode;
  if (auto e = As<sdk::common::rest::ErrorResponse>(err)) return e->StatusCode;
  return 0;
}

// The mark WithKind puts on an error: a wrapper with the same text.
class kindedError : public sdk::common::ErrorValue {
 public:
  // The kind is kept as a view, not copied, so it must outlive the error; the header's constants
  // do.
  kindedError(std::string_view kind, sdk::common::Error err) : kind_(kind), err_(std::move(err)) {}
  std::string Error() const override { return err_->Error(); }
  // Lets As reach the wrapped error, so its status and code are still found behind the mark.
  std::shared_ptr<const ErrorValue> Unwrap() const override { return err_; }
  std::string_view Kind() const { return kind_; }

 private:
  std::string_view kind_;  // one of the header's constants
  sdk::common::Error err_;
};

}  // namespace

Error WithKind(std::string_view kind, Error err) {
  // Wrapping a null would turn success into an error whose Error() dereferences null.
  if (!err) return err;
  return std::make_shared<const kindedError>(kind, std::move(err));
}

// The order of the tests decides. The first two compare identity, so a wrapped copy of those
// errors does not match them. A mark then beats whatever the wrapped error's type or status would
// say.
std::string ErrorKind(const Error& err) {
  if (err == errors::ErrInvalidUsage) return std::string(kUsage);
  if (err == ErrConfirmationNeedsForce) return "confirmation_required";
  if (auto marked = As<kindedError>(err)) return std::string(marked->Kind());
  // Tested before the status, since a nonzero status other than 401 would make the kind "server".
  if (As<errors::ModelNotFoundError>(err) || As<api::client::ResourceNotFoundError>(err))
    return std::string(kNotFound);
  if (As<sdk::skyloft::authentication::ServerError>(err) ||
      As<sdk::skyloft::authentication::InvalidTokenError>(err))
    return "authentication";
  // For example, 401 gives "authentication", 503 gives "server", and 0, where no answer was found,
  // gives "error".
  const int status = StatusOf(err);
  if (status == 401) return "authentication";
  if (status != 0) return "server";
  return "error";
}

nlohmann::ordered_json ErrorRecord(const Error& err) {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  std::string message = err == errors::ErrInvalidUsage
                            ? std::string("Incorrect Usage.")
                            : sdk::skyloft::terminal::Decolorize(errors::ShownText(err));
  while (!message.empty() && message.back() == '\n') message.pop_back();
  record["message"] = std::move(message);
  record["kind"] = ErrorKind(err);
  // Without a status the member is left out, not written as 0.
  if (int status = StatusOf(err)) record["status"] = status;
  // This type holds the catalog's error in Err, so its code is read from there; other API errors
  // carry the code themselves.
  if (auto missing = As<api::client::ResourceNotFoundError>(err)) {
    record["code"] = missing->Err->ErrorCode;
  } else if (auto refused = As<api::client::APIError>(err)) {
    record["code"] = refused->ErrorCode;
  }
  return record;
}

}  // namespace plugin::output
