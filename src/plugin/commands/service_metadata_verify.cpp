/*
 * Checks catalog services against the metadata rules, either one named service or all of them, and
 * reports each verdict. Both paths meet in verifyService, which needs an entry with its children
 * attached, prints the outcome and, for JSON output, appends a record to verified_. run turns
 * those records into the result document after the walk, whether it succeeded or not.
 */
#include "plugin/commands/service_metadata_verify.h"

#include "plugin/commands/guards.h"
#include "plugin/commands/service_metadata_verify_fetch.h"
#include "plugin/commands/service_metadata_verify_print.h"
#include "plugin/commands/service_metadata_verify_rules.h"
#include "plugin/errors/composed_error.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/t.h"
#include "sdk/skyloft/terminal/color.h"

namespace plugin::commands {

using i18n::T;
using models::Entry;
using sdk::common::Error;
using sdk::common::Fail;
using sdk::common::NewError;
using sdk::common::Result;
using sdk::skyloft::terminal::CrashedColor;

command::CommandMetadata ServiceMetadataVerify::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-metadata-verify",
      .Description = T("Verify the service metadata in catalog. If '--service' is not provided, verify all "
                       "services in catalog."),
      .Usage = "${BINARY_NAME} service-metadata-verify [--service SERVICE_NAME]",
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"service", T("Target service to verify"), true},
          },
  };
}

Result<ServiceMetadataVerifyOptions> ServiceMetadataVerify::parseArgs(
    const sdk::common::cli::Context& c) const {
  if (!c.Args().empty()) return Fail(errors::ErrInvalidUsage);
  ServiceMetadataVerifyOptions options;
  if (c.IsSet("service")) {
    // A blank --service goes through this check and is not taken as a request to verify
    // everything.
    if (Error err = checkNotBlank(c.String("service"), "SERVICE_NAME")) return Fail(err);
    options.Service = c.String("service");
  }
  return options;
}

Error ServiceMetadataVerify::run(const ServiceMetadataVerifyOptions& options) {
  // Failing here returns before a report is set, so there is no verdict in that case.
  if (Error err = checkRCAvailability(*context_)) return err;

  const Error err = options.Service ? verifyOne(*options.Service) : verifyAll();
  // Once the catalog was asked, the document has the verdict and the
  // services verified, beside the error when there is one.
  if (report().JSON()) report().SetResult(verificationRecord(verified_, err != nullptr));
  return err;
}

Error ServiceMetadataVerify::verifyOne(const std::string& name) {
  ui_->Say(verifyingText(name));
  // The entry comes back with its children already fetched, ready for verifyService.
  Result<Entry> service = getService(*repository_, name);
  if (!service) return service.error();
  return verifyService(*service);
}

Error ServiceMetadataVerify::verifyAll() {
  ui_->Say(T("Verifying all services..."));
  bool failed = false;
  // An error returned from this callback ends the walk, so a rule violation is printed and
  // remembered in failed, and nullptr is returned. If the second of three services breaks a rule,
  // the third is still verified and the summary error follows at the end.
  Error err = forEachServiceWithChildren(
      *repository_, [&](Entry&& service, Result<std::vector<Entry>>&& children) -> Error {
        ui_->Say(verifyingText(service.Name));
        // The service was announced but gets no record in verified_, since it could not be
        // checked.
        if (!children) return children.error();
        // Must precede verifyService, which sees nothing but the entry.
        service.Children = std::move(*children);
        if (Error verifyErr = verifyService(service)) {
          ui_->Say(CrashedColor(T("Error")));
          ui_->Say(errors::ShownText(verifyErr));
          failed = true;
        }
        return nullptr;
      });
  // A fetch or search error takes precedence over the summary; violations found earlier have
  // already been printed and recorded.
  if (err) return err;
  if (failed)
    return output::WithKind(output::kVerificationFailed,
                            NewError(T("Error is detected. Check the messages above.")));
  return nullptr;
}

Error ServiceMetadataVerify::verifyService(const Entry& service) {
  const ServiceVerdict verdict = checkService(service);
  // Recorded before the verdict is acted on, so failing services appear in the document too.
  if (report().JSON()) verified_.push_back(VerifiedService::Of(service, verdict));
  if (verdict.violation) {
    // The message is shown as any composed error is, then the service block;
    // in the JSON document the message alone, its finding holds the rest.
    Error violation = errors::NewComposedError(violationText(*verdict.violation));
    if (!report().JSON()) {
      // The composed text is the shown message, a line break and the service block, carried as one
      // error so that verifyOne's caller and verifyAll can both show it whole.
      violation = errors::NewComposedError(errors::ShownText(violation) + "\n" +
                                           printService(service, getLanguage(context_->Locale())));
    }
    return output::WithKind(output::kVerificationFailed, std::move(violation));
  }
  ui_->Say(passedText(service.Name));
  // A JSON document has the verdict in the service's record: no block to build.
  if (verdict.hybrid && !report().JSON()) {
    // A hybrid service has passed: the extra text and block follow the passed line, and no error
    // is returned.
    ui_->Say(hybridText(service.Name));
    ui_->Say(printService(service, getLanguage(context_->Locale())));
  }
  return nullptr;
}

}  // namespace plugin::commands
