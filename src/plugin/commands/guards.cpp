#include "plugin/commands/guards.h"

#include "plugin/errors/composed_error.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/t.h"
#include "plugin/output/report.h"
#include "sdk/common/strings/strings.h"
#include "sdk/skyloft/terminal/color.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::NewError;
using sdk::skyloft::terminal::CommandColor;

sdk::common::Error checkLogin(sdk::plugin::PluginContext& context) {
  if (!context.HasAPIEndpoint()) {
    return output::WithKind(
        output::kNotLoggedIn,
        errors::NewComposedError(T("No API endpoint set. Use '{{.Command}}' to set an endpoint.",
                                   {{"Command", CommandColor("sk api")}})));
  }
  if (!context.IsLoggedIn()) {
    return output::WithKind(output::kNotLoggedIn,
                            errors::NewComposedError(T("Not logged in. Use '{{.Command}}' to log in.",
                                                       {{"Command", CommandColor("sk login")}})));
  }
  return nullptr;
}

sdk::common::Error checkRCAvailability(sdk::plugin::PluginContext& context) {
  if (sdk::common::Error err = checkLogin(context)) return err;
  if (context.IAMToken().empty()) {
    return output::WithKind(
        output::kUnsupported,
        NewError(T("The remote API does not support the operation. IAM token service is not available.")));
  }
  if (context.CloudType() != "public") {
    return output::WithKind(output::kUnsupported,
                            NewError(T("This command is only available for public cloud.")));
  }
  return nullptr;
}

sdk::common::Error checkNotBlank(std::string_view value, std::string_view argument) {
  if (!sdk::common::strings::TrimSpace(value).empty()) return nullptr;
  return output::WithKind(output::kInvalidArgument, NewError(T("{{.Argument}} must not be empty.",
                                                               {{"Argument", std::string(argument)}})));
}

sdk::common::Result<std::string> onlyArgument(const sdk::common::cli::Context& c, std::string_view argument) {
  if (c.Args().size() != 1) return sdk::common::Fail(errors::ErrInvalidUsage);
  if (sdk::common::Error err = checkNotBlank(c.Args()[0], argument)) return sdk::common::Fail(err);
  // Returned as typed, with any surrounding white space.
  return c.Args()[0];
}

}  // namespace plugin::commands
