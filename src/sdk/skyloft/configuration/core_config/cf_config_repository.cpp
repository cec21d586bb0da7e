#include "sdk/skyloft/configuration/core_config/cf_config_repository.h"

#include "sdk/skyloft/configuration/core_config/token_info.h"
#include "sdk/skyloft/configuration/settings.h"

namespace sdk::skyloft::configuration::core_config {

// The persistor is copied into the base, not moved, because the lambda beside it also uses it and
// the order in which arguments are evaluated is unspecified: a move could leave it null by the
// time Exists is called.
cfConfigRepository::cfConfigRepository(std::shared_ptr<Persistor> persistor, ErrorHandler handler)
    : repositoryBase(
          [&] {
            CFConfigData data;
            data.UAAOAuthClient = "cf";
            data.UAAOAuthClientSecret = "";
            // The question is asked once, at construction. When a file is present the list stays
            // unset, which differs from a list that is set but empty.
            if (!persistor->Exists()) {
              data.PluginRepos =
                  std::vector<models::PluginRepo>{{"CF-Community", std::string(kCFCommunityPluginRepoURL)}};
            }
            return data;
          }(),
          persistor, std::move(handler)) {}

std::unique_ptr<cfConfigRepository> createCFConfigFromPersistor(std::shared_ptr<Persistor> persistor,
                                                                ErrorHandler handler) {
  return std::make_unique<cfConfigRepository>(std::move(persistor), std::move(handler));
}

bool cfConfigRepository::HasAPIEndpoint() {
  return read([](const CFConfigData& d) { return !d.APIVersion.empty() && !d.Target.empty(); });
}
bool cfConfigRepository::IsLoggedIn() {
  return read([](const CFConfigData& d) { return !d.AccessToken.empty(); });
}
bool cfConfigRepository::HasOrganization() {
  return read([](const CFConfigData& d) {
    return !d.OrganizationFields.GUID.empty() && !d.OrganizationFields.Name.empty();
  });
}
bool cfConfigRepository::HasSpace() {
  return read(
      [](const CFConfigData& d) { return !d.SpaceFields.GUID.empty() && !d.SpaceFields.Name.empty(); });
}
std::string cfConfigRepository::Username() { return NewUAATokenInfo(UAAToken()).Username; }
std::string cfConfigRepository::UserEmail() { return NewUAATokenInfo(UAAToken()).Email; }
std::string cfConfigRepository::UserGUID() { return NewUAATokenInfo(UAAToken()).UserGUID; }

void cfConfigRepository::SetUAATokens(const std::string& token, const std::string& refreshToken) {
  writeKeys({{"AccessToken", &CFConfigData::AccessToken, token},
             {"RefreshToken", &CFConfigData::RefreshToken, refreshToken}});
}
void cfConfigRepository::ClearSession() {
  write([](CFConfigData& d) {
    d.AccessToken.clear();
    d.RefreshToken.clear();
    d.OrganizationFields = models::OrganizationFields{};
    d.SpaceFields = models::SpaceFields{};
  });
}

}  // namespace sdk::skyloft::configuration::core_config
