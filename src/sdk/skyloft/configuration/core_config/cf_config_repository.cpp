/*
 * Gives typed access to the Cloud Foundry record through the read and write operations of
 * repositoryBase. A getter passes read a lambda that copies one field out or derives a yes/no
 * answer from several; a setter passes write a lambda that changes the record in place. The access
 * and refresh tokens have setters that go through writeKey and writeKeys instead, which name the
 * JSON key together with the member. User details are not stored as fields but decoded from the
 * access token on request.
 */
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

// The lambda returns by value, so the caller gets its own copy and never a reference into the
// shared record. The other getters keep to the same rule.
std::string cfConfigRepository::APIEndpoint() {
  return read([](const CFConfigData& d) { return d.Target; });
}
std::string cfConfigRepository::APIVersion() {
  return read([](const CFConfigData& d) { return d.APIVersion; });
}
// The field and its JSON key say Authorization where the method says Authentication;
// SetAuthenticationEndpoint writes this same field.
std::string cfConfigRepository::AuthenticationEndpoint() {
  return read([](const CFConfigData& d) { return d.AuthorizationEndpoint; });
}
std::string cfConfigRepository::DopplerEndpoint() {
  return read([](const CFConfigData& d) { return d.DopplerEndpoint; });
}
std::string cfConfigRepository::LoggregatorEndpoint() {
  return read([](const CFConfigData& d) { return d.LoggregatorEndpoint; });
}
std::string cfConfigRepository::UAAEndpoint() {
  return read([](const CFConfigData& d) { return d.UaaEndpoint; });
}
std::string cfConfigRepository::RoutingAPIEndpoint() {
  return read([](const CFConfigData& d) { return d.RoutingAPIEndpoint; });
}
std::string cfConfigRepository::SSHOAuthClient() {
  return read([](const CFConfigData& d) { return d.SSHOAuthClient; });
}
// The record and the file call this value MinCLIVersion, without the CF of the method name; the
// recommended version below differs in the same way.
std::string cfConfigRepository::MinCFCLIVersion() {
  return read([](const CFConfigData& d) { return d.MinCLIVersion; });
}
std::string cfConfigRepository::MinRecommendedCFCLIVersion() {
  return read([](const CFConfigData& d) { return d.MinRecommendedCLIVersion; });
}
std::string cfConfigRepository::UAAToken() {
  return read([](const CFConfigData& d) { return d.AccessToken; });
}
std::string cfConfigRepository::UAARefreshToken() {
  return read([](const CFConfigData& d) { return d.RefreshToken; });
}
models::OrganizationFields cfConfigRepository::OrganizationFields() {
  return read([](const CFConfigData& d) { return d.OrganizationFields; });
}
models::SpaceFields cfConfigRepository::SpaceFields() {
  return read([](const CFConfigData& d) { return d.SpaceFields; });
}
bool cfConfigRepository::IsSSLDisabled() {
  return read([](const CFConfigData& d) { return d.SSLDisabled; });
}
// Both values must be present: a Target with an empty APIVersion gives false, and so does an
// APIVersion left behind after the Target was set to "".
bool cfConfigRepository::HasAPIEndpoint() {
  return read([](const CFConfigData& d) { return !d.APIVersion.empty() && !d.Target.empty(); });
}
// Only the access token is looked at; a refresh token on its own gives false.
bool cfConfigRepository::IsLoggedIn() {
  return read([](const CFConfigData& d) { return !d.AccessToken.empty(); });
}
// An organisation with a GUID but no name, or a name but no GUID, counts as none.
bool cfConfigRepository::HasOrganization() {
  return read([](const CFConfigData& d) {
    return !d.OrganizationFields.GUID.empty() && !d.OrganizationFields.Name.empty();
  });
}
// The space is judged on its own fields alone, so the answer does not depend on whether an
// organisation is set.
bool cfConfigRepository::HasSpace() {
  return read(
      [](const CFConfigData& d) { return !d.SpaceFields.GUID.empty() && !d.SpaceFields.Name.empty(); });
}
// Each of these three calls reads the token and decodes it again. Nothing is cached, so the
// answers follow a token change at once, but two calls made around such a change can describe
// different users.
std::string cfConfigRepository::Username() { return NewUAATokenInfo(UAAToken()).Username; }
std::string cfConfigRepository::UserEmail() { return NewUAATokenInfo(UAAToken()).Email; }
std::string cfConfigRepository::UserGUID() { return NewUAATokenInfo(UAAToken()).UserGUID; }
std::string cfConfigRepository::Trace() {
  return read([](const CFConfigData& d) { return d.Trace; });
}
std::string cfConfigRepository::ColorEnabled() {
  return read([](const CFConfigData& d) { return d.ColorEnabled; });
}
std::string cfConfigRepository::Locale() {
  return read([](const CFConfigData& d) { return d.Locale; });
}

// Only Target changes. The API version and the other endpoints keep their values until their own
// setters are called. The lambda refers to the argument by reference, so it must not be kept
// beyond this call.
void cfConfigRepository::SetAPIEndpoint(const std::string& endpoint) {
  write([&](CFConfigData& d) { d.Target = endpoint; });
}
void cfConfigRepository::SetAPIVersion(const std::string& version) {
  write([&](CFConfigData& d) { d.APIVersion = version; });
}
void cfConfigRepository::SetAuthenticationEndpoint(const std::string& endpoint) {
  write([&](CFConfigData& d) { d.AuthorizationEndpoint = endpoint; });
}
void cfConfigRepository::SetLoggregatorEndpoint(const std::string& endpoint) {
  write([&](CFConfigData& d) { d.LoggregatorEndpoint = endpoint; });
}
void cfConfigRepository::SetDopplerEndpoint(const std::string& endpoint) {
  write([&](CFConfigData& d) { d.DopplerEndpoint = endpoint; });
}
void cfConfigRepository::SetUAAEndpoint(const std::string& endpoint) {
  write([&](CFConfigData& d) { d.UaaEndpoint = endpoint; });
}
void cfConfigRepository::SetRoutingAPIEndpoint(const std::string& endpoint) {
  write([&](CFConfigData& d) { d.RoutingAPIEndpoint = endpoint; });
}
void cfConfigRepository::SetSSHOAuthClient(const std::string& client) {
  write([&](CFConfigData& d) { d.SSHOAuthClient = client; });
}
void cfConfigRepository::SetMinCFCLIVersion(const std::string& version) {
  write([&](CFConfigData& d) { d.MinCLIVersion = version; });
}
void cfConfigRepository::SetMinRecommendedCFCLIVersion(const std::string& version) {
  write([&](CFConfigData& d) { d.MinRecommendedCLIVersion = version; });
}
// Replaces the whole organisation instead of merging it, and leaves the stored space as it is; a
// caller that switches organisation has to set the space separately.
void cfConfigRepository::SetOrganizationFields(const models::OrganizationFields& org) {
  write([&](CFConfigData& d) { d.OrganizationFields = org; });
}
void cfConfigRepository::SetSpaceFields(const models::SpaceFields& space) {
  write([&](CFConfigData& d) { d.SpaceFields = space; });
}
void cfConfigRepository::SetSSLDisabled(bool disabled) {
  write([&](CFConfigData& d) { d.SSLDisabled = disabled; });
}
// The key text must match the name in the record's field table, since that is the name under which
// the next load looks for the token.
void cfConfigRepository::SetUAAToken(const std::string& token) {
  writeKey("AccessToken", &CFConfigData::AccessToken, token);
}
void cfConfigRepository::SetUAARefreshToken(const std::string& token) {
  writeKey("RefreshToken", &CFConfigData::RefreshToken, token);
}
// Passing both tokens in one call avoids a state in which a new access token is stored beside the
// old refresh token.
void cfConfigRepository::SetUAATokens(const std::string& token, const std::string& refreshToken) {
  writeKeys({{"AccessToken", &CFConfigData::AccessToken, token},
             {"RefreshToken", &CFConfigData::RefreshToken, refreshToken}});
}
void cfConfigRepository::SetTrace(const std::string& trace) {
  write([&](CFConfigData& d) { d.Trace = trace; });
}
void cfConfigRepository::SetColorEnabled(const std::string& enabled) {
  write([&](CFConfigData& d) { d.ColorEnabled = enabled; });
}
void cfConfigRepository::SetLocale(const std::string& locale) {
  write([&](CFConfigData& d) { d.Locale = locale; });
}
// All four fields are reset inside one write. Endpoints, API version and preferences are kept, so
// IsLoggedIn turns false while HasAPIEndpoint answers as before.
void cfConfigRepository::ClearSession() {
  write([](CFConfigData& d) {
    d.AccessToken.clear();
    d.RefreshToken.clear();
    d.OrganizationFields = models::OrganizationFields{};
    d.SpaceFields = models::SpaceFields{};
  });
}

}  // namespace sdk::skyloft::configuration::core_config
