// The command-run context until the host configuration layer is wired in:
// it reports no endpoint, no login and no settings, so the guards stop every
// command that needs the host's state.
#include <stdexcept>

#include "sdk/plugin/plugin.h"

namespace sdk::plugin {
namespace {

// Holds no fields: each answer is a constant or a failure, so instances are interchangeable and no
// call depends on an earlier one.
class contextWithoutHost : public PluginContext {
 public:
  std::string APIEndpoint() override { return ""; }
  std::string APIVersion() override { return ""; }
  skyloft::models::Account Account() override { return {}; }
  std::string AccountID() override { return ""; }
  std::string CLIName() override { return "sk"; }
  std::string CloudName() override { return ""; }
  std::string CloudType() override { return ""; }
  std::string ColorEnabled() override { return ""; }
  std::string CommandNamespace() override { return ""; }
  std::string ConsoleEndpoint() override { return ""; }
  skyloft::models::OrganizationFields CurrentOrg() override { return {}; }
  skyloft::models::SpaceFields CurrentSpace() override { return {}; }
  std::string DopplerEndpoint() override { return ""; }
  std::int64_t HTTPTimeout() override { return 0; }
  // Has to agree with APIEndpoint(), which is empty here; the same goes for HasOrganization() and
  // HasSpace() with their value-initialized models.
  bool HasAPIEndpoint() override { return false; }
  bool HasOrganization() override { return false; }
  bool HasSpace() override { return false; }
  std::string IAMRefreshToken() override { return ""; }
  std::string IAMToken() override { return ""; }
  std::string IAMTokenEndpoint() override { return ""; }
  std::string INFAccountID() override { return ""; }
  bool IsLoggedIn() override { return false; }
  bool IsSSLDisabled() override { return false; }
  // RunWith passes this to i18n::Tfunc before the command runs, so it must return normally even
  // with no host.
  std::string Locale() override { return ""; }
  // The return type is qualified because the method's name hides the type inside the class. A
  // reference cannot stand for "none", so the call throws; RunWith has no catch, and the exception
  // leaves through Start unless the command handles it.
  sdk::plugin::PluginConfig& PluginConfig() override {
    throw std::logic_error("plug-in settings are not available in this build");
  }
  std::string PluginDirectory() override { return ""; }
  // Fails through the Result rather than by throwing, so a caller checks it like a refresh that
  // went wrong.
  common::Result<std::string> RefreshIAMToken() override {
    return common::Fail(common::NewError("IAM endpoint is not set"));
  }
  common::Result<std::string> RefreshUAAToken() override {
    return common::Fail(common::NewError("token refresh is not available in this build"));
  }
  skyloft::models::Region Region() override { return {}; }
  skyloft::models::ResourceGroup ResourceGroup() override { return {}; }
  std::string Trace() override { return ""; }
  std::string UAAEndpoint() override { return ""; }
  std::string UAARefreshToken() override { return ""; }
  std::string UAAToken() override { return ""; }
  std::string UserEmail() override { return ""; }
  std::string UserGUID() override { return ""; }
  std::string Username() override { return ""; }
  bool VersionCheckEnabled() override { return true; }
};

}  // namespace

// The plug-in name is ignored. RunWith chooses this overload when Start was given no opened host
// configuration; the caller owns the new context.
std::unique_ptr<PluginContext> GetPluginContext(const std::string&) {
  return std::make_unique<contextWithoutHost>();
}

}  // namespace sdk::plugin
