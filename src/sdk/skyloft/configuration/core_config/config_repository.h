/*
 * Presents two separately stored records as one object by forwarding each call to the repository
 * that holds the value. It keeps no values of its own, so what a getter returns is what the owning
 * repository holds at that moment. Changes that concern both files are made as two calls in a
 * fixed order, and between them the files can disagree. Load and save errors reach the handler
 * given to the repositories, not the callers of these methods.
 */
#pragma once

#include "sdk/skyloft/configuration/core_config/cf_config_repository.h"
#include "sdk/skyloft/configuration/core_config/core_config.h"
#include "sdk/skyloft/configuration/core_config/sk_config_repository.h"

#include <memory>

namespace sdk::skyloft::configuration::core_config {

// Both configuration files behind one ReadWriter: each operation goes to the
// repository that owns the value. Colour, trace and locale are read from the
// host file and set in both (host file first). An operation that touches
// both files takes their locks one after the other, never both at once.
class configRepository : public ReadWriter {
 public:
  // Takes sole ownership of both repositories. Neither may be null, because the methods below
  // dereference them without a check.
  configRepository(std::unique_ptr<cfConfigRepository> cf, std::unique_ptr<skConfigRepository> sk)
      : cfConfigRepository_(std::move(cf)), skConfigRepository_(std::move(sk)) {}

  std::string ConsoleEndpoint() override { return skConfigRepository_->ConsoleEndpoint(); }
  std::string IAMEndpoint() override { return skConfigRepository_->IAMEndpoint(); }
  std::string IAMToken() override { return skConfigRepository_->IAMToken(); }
  std::string IAMRefreshToken() override { return skConfigRepository_->IAMRefreshToken(); }
  // This value, the trace and the colour setting also exist in the Cloud Foundry record, but that
  // copy is not consulted: a change made only in that file, for instance by the Cloud Foundry
  // tool, does not show up here.
  std::string Locale() override { return skConfigRepository_->Locale(); }
  std::string Trace() override { return skConfigRepository_->Trace(); }
  std::string ColorEnabled() override { return skConfigRepository_->ColorEnabled(); }
  std::int64_t HTTPTimeout() override { return skConfigRepository_->HTTPTimeout(); }
  bool CheckCLIVersionDisabled() override { return skConfigRepository_->CheckCLIVersionDisabled(); }
  bool UsageStatsDisabled() override { return skConfigRepository_->UsageStatsDisabled(); }
  models::Account Account() override { return skConfigRepository_->Account(); }
  models::ResourceGroup ResourceGroup() override { return skConfigRepository_->ResourceGroup(); }
  // Lists the host file's repositories only. The Cloud Foundry record has a PluginRepos list of
  // its own, and the community entry a new record starts with is not added to this result.
  std::vector<models::PluginRepo> PluginRepos() override { return skConfigRepository_->PluginRepos(); }
  models::Region Region() override { return skConfigRepository_->Region(); }
  std::string CLIInfoEndpoint() override { return skConfigRepository_->CLIInfoEndpoint(); }
  std::string CloudName() override { return skConfigRepository_->CloudName(); }
  std::string CloudType() override { return skConfigRepository_->CloudType(); }
  std::string IAMID() override { return skConfigRepository_->IAMID(); }
  std::string INFAccountID() override { return skConfigRepository_->INFAccountID(); }
  bool HasAccount() override { return skConfigRepository_->HasAccount(); }
  bool HasResourceGroup() override { return skConfigRepository_->HasResourceGroup(); }
  std::pair<models::PluginRepo, bool> PluginRepo(const std::string& name) override {
    return skConfigRepository_->PluginRepo(name);
  }

  std::string APIEndpoint() override { return cfConfigRepository_->APIEndpoint(); }
  std::string APIVersion() override { return cfConfigRepository_->APIVersion(); }
  std::string AuthenticationEndpoint() override { return cfConfigRepository_->AuthenticationEndpoint(); }
  std::string DopplerEndpoint() override { return cfConfigRepository_->DopplerEndpoint(); }
  std::string LoggregatorEndpoint() override { return cfConfigRepository_->LoggregatorEndpoint(); }
  std::string UAAEndpoint() override { return cfConfigRepository_->UAAEndpoint(); }
  std::string RoutingAPIEndpoint() override { return cfConfigRepository_->RoutingAPIEndpoint(); }
  std::string SSHOAuthClient() override { return cfConfigRepository_->SSHOAuthClient(); }
  std::string MinCFCLIVersion() override { return cfConfigRepository_->MinCFCLIVersion(); }
  std::string MinRecommendedCFCLIVersion() override {
    return cfConfigRepository_->MinRecommendedCFCLIVersion();
  }
  // The UAA tokens are independent of the IAM tokens above: they live in the other file and are
  // set by separate calls, so either pair can be present without the other.
  std::string UAAToken() override { return cfConfigRepository_->UAAToken(); }
  std::string UAARefreshToken() override { return cfConfigRepository_->UAARefreshToken(); }
  models::OrganizationFields OrganizationFields() override {
    return cfConfigRepository_->OrganizationFields();
  }
  models::SpaceFields SpaceFields() override { return cfConfigRepository_->SpaceFields(); }
  bool IsSSLDisabled() override { return cfConfigRepository_->IsSSLDisabled(); }
  // Answers from the Cloud Foundry target and API version together; the console and IAM endpoints
  // of the host file play no part.
  bool HasAPIEndpoint() override { return cfConfigRepository_->HasAPIEndpoint(); }
  // Reflects the Cloud Foundry session alone. With an IAM token stored but no UAA access token
  // this is false, so it cannot serve as a test for a host login.
  bool IsLoggedIn() override { return cfConfigRepository_->IsLoggedIn(); }
  bool HasOrganization() override { return cfConfigRepository_->HasOrganization(); }
  bool HasSpace() override { return cfConfigRepository_->HasSpace(); }
  // The user's name, email and GUID come from the UAA access token, while IAMID and Account come
  // from the host file, so the two groups need not describe the same login.
  std::string Username() override { return cfConfigRepository_->Username(); }
  std::string UserEmail() override { return cfConfigRepository_->UserEmail(); }
  std::string UserGUID() override { return cfConfigRepository_->UserGUID(); }

  void SetConsoleEndpoint(const std::string& endpoint) override {
    skConfigRepository_->SetConsoleEndpoint(endpoint);
  }
  void SetRegion(const models::Region& region) override { skConfigRepository_->SetRegion(region); }
  void SetIAMEndpoint(const std::string& endpoint) override { skConfigRepository_->SetIAMEndpoint(endpoint); }
  void SetIAMToken(const std::string& token) override { skConfigRepository_->SetIAMToken(token); }
  void SetIAMTokens(const std::string& token, const std::string& refreshToken) override {
    skConfigRepository_->SetIAMTokens(token, refreshToken);
  }
  void SetIAMRefreshToken(const std::string& token) override {
    skConfigRepository_->SetIAMRefreshToken(token);
  }
  void SetAccount(const models::Account& account) override { skConfigRepository_->SetAccount(account); }
  void SetResourceGroup(const models::ResourceGroup& group) override {
    skConfigRepository_->SetResourceGroup(group);
  }
  // Adding or removing a repository changes the host file only; the list in the Cloud Foundry
  // record stays as it is.
  void SetPluginRepo(const models::PluginRepo& repo) override { skConfigRepository_->SetPluginRepo(repo); }
  void UnSetPluginRepo(const std::string& repo_name) override {
    skConfigRepository_->UnSetPluginRepo(repo_name);
  }
  void SetHTTPTimeout(std::int64_t timeout) override { skConfigRepository_->SetHTTPTimeout(timeout); }
  void SetCheckCLIVersionDisabled(bool disabled) override {
    skConfigRepository_->SetCheckCLIVersionDisabled(disabled);
  }
  void SetCLIInfoEndpoint(const std::string& endpoint) override {
    skConfigRepository_->SetCLIInfoEndpoint(endpoint);
  }
  void SetUsageStatsDisabled(bool disabled) override { skConfigRepository_->SetUsageStatsDisabled(disabled); }

  // The host value is set first, and it is the one ColorEnabled() reads. If "false" replaces
  // "true", a reader between the two calls already gets "false" here while the Cloud Foundry
  // record still holds "true".
  void SetColorEnabled(const std::string& enabled) override {
    skConfigRepository_->SetColorEnabled(enabled);
    cfConfigRepository_->SetColorEnabled(enabled);
  }
  void SetTrace(const std::string& trace) override {
    skConfigRepository_->SetTrace(trace);
    // A save error in the first call goes to the handler and is not returned, so this second call
    // is made without knowing of it.
    cfConfigRepository_->SetTrace(trace);
  }
  // Reading the locale back confirms only the host value; whether the Cloud Foundry file was
  // written can be learnt from the error handler alone.
  void SetLocale(const std::string& locale) override {
    skConfigRepository_->SetLocale(locale);
    cfConfigRepository_->SetLocale(locale);
  }
  // Runs in the opposite order to the three setters above. After the first call IsLoggedIn() is
  // false, while the host session is still in place until the second call.
  void ClearSession() override {
    cfConfigRepository_->ClearSession();
    skConfigRepository_->ClearSession();
  }
  // Only the target is emptied on the Cloud Foundry side; the API version and the remaining
  // endpoints stay. That is enough to make HasAPIEndpoint() false, as it needs both target and
  // version: with target "" and version "3.99" the answer is no.
  void ClearAPIInfo() override {
    cfConfigRepository_->SetAPIEndpoint("");
    skConfigRepository_->ClearAPICache();
  }

  void SetAPIEndpoint(const std::string& endpoint) override { cfConfigRepository_->SetAPIEndpoint(endpoint); }
  void SetAPIVersion(const std::string& version) override { cfConfigRepository_->SetAPIVersion(version); }
  void SetAuthenticationEndpoint(const std::string& endpoint) override {
    cfConfigRepository_->SetAuthenticationEndpoint(endpoint);
  }
  void SetLoggregatorEndpoint(const std::string& endpoint) override {
    cfConfigRepository_->SetLoggregatorEndpoint(endpoint);
  }
  void SetDopplerEndpoint(const std::string& endpoint) override {
    cfConfigRepository_->SetDopplerEndpoint(endpoint);
  }
  void SetUAAEndpoint(const std::string& endpoint) override { cfConfigRepository_->SetUAAEndpoint(endpoint); }
  void SetRoutingAPIEndpoint(const std::string& endpoint) override {
    cfConfigRepository_->SetRoutingAPIEndpoint(endpoint);
  }
  void SetSSHOAuthClient(const std::string& client) override {
    cfConfigRepository_->SetSSHOAuthClient(client);
  }
  void SetMinCFCLIVersion(const std::string& version) override {
    cfConfigRepository_->SetMinCFCLIVersion(version);
  }
  void SetMinRecommendedCFCLIVersion(const std::string& version) override {
    cfConfigRepository_->SetMinRecommendedCFCLIVersion(version);
  }
  // Does not touch the space, so a space chosen under the previous organisation remains until
  // SetSpaceFields or ClearSession replaces it.
  void SetOrganizationFields(const models::OrganizationFields& org) override {
    cfConfigRepository_->SetOrganizationFields(org);
  }
  void SetSpaceFields(const models::SpaceFields& space) override {
    cfConfigRepository_->SetSpaceFields(space);
  }
  void SetSSLDisabled(bool disabled) override { cfConfigRepository_->SetSSLDisabled(disabled); }
  void SetUAAToken(const std::string& token) override { cfConfigRepository_->SetUAAToken(token); }
  // Preferable to two single setters when both tokens change, since those would store the file in
  // between with a mismatched pair.
  void SetUAATokens(const std::string& token, const std::string& refreshToken) override {
    cfConfigRepository_->SetUAATokens(token, refreshToken);
  }
  void SetUAARefreshToken(const std::string& token) override {
    cfConfigRepository_->SetUAARefreshToken(token);
  }

 private:
  // Both pointers are set by the constructor and not reseated afterwards, so this class needs no
  // lock to use them; locking happens inside each repository. A new operation on both files should
  // finish its call to one before it starts the other, as the methods above do.
  std::unique_ptr<cfConfigRepository> cfConfigRepository_;
  std::unique_ptr<skConfigRepository> skConfigRepository_;
};

}  // namespace sdk::skyloft::configuration::core_config
