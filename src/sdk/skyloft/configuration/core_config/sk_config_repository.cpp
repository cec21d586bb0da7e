#include "sdk/skyloft/configuration/core_config/sk_config_repository.h"

#include "sdk/common/strings/strings.h"
#include "sdk/skyloft/configuration/core_config/token_info.h"
#include "sdk/skyloft/configuration/settings.h"

#include <algorithm>

namespace sdk::skyloft::configuration::core_config {

// Splits at each colon, keeping empty parts, and then decides by the first two. "arkwell:yp:r1"
// gives "skyloft", "arkwell:ys1:r1" gives "staging" and "other:x:r1" gives "other". "arkwell:yp"
// has two parts and gives "", but "arkwell:yp:" has three, the last one empty, and gives
// "skyloft".
std::string cloudName(const std::string& regionID) {
  if (regionID.empty()) return "";
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t p = regionID.find(':', start);
    // After a trailing colon start equals the length, for which substr returns an empty part and
    // does not throw.
    parts.push_back(regionID.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  if (parts.size() != 3) return "";
  if (parts[0] != "arkwell") return parts[0];
  if (parts[1] == "yp") return "skyloft";
  if (parts[1].starts_with("ys")) return "staging";
  return "";
}

// The persistor is copied into the base and not moved: the order in which arguments are evaluated
// is not fixed, and a move could empty the pointer before the lambda calls Exists.
skConfigRepository::skConfigRepository(std::shared_ptr<Persistor> persistor, ErrorHandler handler)
    : repositoryBase(
          [&] {
            SKConfigData data;
            if (!persistor->Exists()) {
              data.PluginRepos =
                  std::vector<models::PluginRepo>{{"Skyloft", std::string(kProductionPluginRepoURL)}};
            }
            return data;
          }(),
          persistor, std::move(handler)) {}

std::unique_ptr<skConfigRepository> createSkyloftConfigFromPersistor(std::shared_ptr<Persistor> persistor,
                                                                     ErrorHandler handler) {
  return std::make_unique<skConfigRepository>(std::move(persistor), std::move(handler));
}

std::vector<models::PluginRepo> skConfigRepository::PluginRepos() {
  return read(
      [](const SKConfigData& d) { return d.PluginRepos.value_or(std::vector<models::PluginRepo>{}); });
}
models::Region skConfigRepository::Region() {
  return read([](const SKConfigData& d) { return models::Region{d.RegionID, d.Region, d.RegionType}; });
}

// The default is put in on the way out and not stored, so the file keeps its empty value.
std::string skConfigRepository::CLIInfoEndpoint() {
  std::string endpoint = read([](const SKConfigData& d) { return d.CLIInfoEndpoint; });
  return endpoint.empty() ? std::string(kProductionCLIInfoEndpoint) : endpoint;
}
std::string skConfigRepository::CloudName() { return cloudName(Region().ID); }
std::string skConfigRepository::CloudType() { return Region().Type; }
// Decoded from the stored token on each call. The record's own IAMID field is not consulted, so
// the answer follows the token as soon as that changes.
std::string skConfigRepository::IAMID() { return NewIAMTokenInfo(IAMToken()).IAMID; }
std::string skConfigRepository::INFAccountID() { return NewIAMTokenInfo(IAMToken()).Accounts.INFAccountID; }
bool skConfigRepository::HasAccount() {
  return read([](const SKConfigData& d) { return !d.Account.GUID.empty(); });
}
// Stricter than HasAccount, which asks for the GUID alone: a group with a GUID but no name counts
// as none.
bool skConfigRepository::HasResourceGroup() {
  return read(
      [](const SKConfigData& d) { return !d.ResourceGroup.GUID.empty() && !d.ResourceGroup.Name.empty(); });
}
// The flag tells a found entry from the blank one returned when nothing matches. The entry is a
// copy and stays valid after the lock is released.
std::pair<models::PluginRepo, bool> skConfigRepository::PluginRepo(const std::string& name) {
  return read([&](const SKConfigData& d) -> std::pair<models::PluginRepo, bool> {
    if (d.PluginRepos) {
      for (const models::PluginRepo& r : *d.PluginRepos) {
        if (common::strings::EqualFold(r.Name, name)) return {r, true};
      }
    }
    return {models::PluginRepo{}, false};
  });
}

void skConfigRepository::SetRegion(const models::Region& region) {
  write([&](SKConfigData& d) {
    d.Region = region.Name;
    d.RegionID = region.ID;
    d.RegionType = region.Type;
  });
}
void skConfigRepository::SetIAMTokens(const std::string& token, const std::string& refreshToken) {
  writeKeys({{"IAMToken", &SKConfigData::IAMToken, token},
             {"IAMRefreshToken", &SKConfigData::IAMRefreshToken, refreshToken}});
}
void skConfigRepository::SetPluginRepo(const models::PluginRepo& repo) {
  write([&](SKConfigData& d) {
    if (!d.PluginRepos) d.PluginRepos.emplace();
    d.PluginRepos->push_back(repo);
  });
}
void skConfigRepository::UnSetPluginRepo(const std::string& repo_name) {
  write([&](SKConfigData& d) {
    if (!d.PluginRepos) return;
    auto& repos = *d.PluginRepos;
    auto it = std::find_if(repos.begin(), repos.end(), [&](const models::PluginRepo& r) {
      return common::strings::EqualFold(r.Name, repo_name);
    });
    if (it != repos.end()) repos.erase(it);
  });
}
void skConfigRepository::SetCLIInfoEndpoint(const std::string& endpoint) {
  write([&](SKConfigData& d) { d.CLIInfoEndpoint = endpoint; });
}
void skConfigRepository::ClearSession() {
  write([](SKConfigData& d) {
    d.IAMToken.clear();
    d.IAMRefreshToken.clear();
    d.Account = models::Account{};
    d.ResourceGroup = models::ResourceGroup{};
  });
}
void skConfigRepository::ClearAPICache() {
  write([](SKConfigData& d) {
    d.Region.clear();
    d.RegionID.clear();
    d.ConsoleEndpoint.clear();
    d.IAMEndpoint.clear();
  });
}

}  // namespace sdk::skyloft::configuration::core_config
