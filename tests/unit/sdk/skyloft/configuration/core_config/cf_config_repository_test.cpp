/*
 * Runs the Cloud Foundry side of the configuration against real files: what a first run writes,
 * how values are read, what becomes of a file with another version or with values the record
 * cannot hold, and which keys a token write leaves in place. A typical test puts a file down,
 * builds a repository with Repo(), uses its getters and setters, and then compares the file's text
 * or asks a second repository. The fixture collects reported errors, so a test can also show that
 * a load was silent.
 */
#include "sdk/skyloft/configuration/core_config/cf_config_repository.h"

#include "config_fixture.h"

#include "sdk/skyloft/configuration/settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

namespace sdk::skyloft::configuration::core_config {
namespace {

using CfConfigTest = ConfigFilesTest;

// Only a getter is called, yet the file exists afterwards, so the load of a missing file also
// writes it. The text is compared exactly, which fixes the key order, the two-space indentation
// and the absence of a quota "guid".
TEST_F(CfConfigTest, FirstRunCreatesTheFileWithDefaults) {
  auto repo = Repo();
  EXPECT_FALSE(repo->IsLoggedIn());
  EXPECT_EQ(cfFile(), R"({
  "ConfigVersion": 3,
  "Target": "",
  "APIVersion": "",
  "AuthorizationEndpoint": "",
  "LoggregatorEndpoint": "",
  "DopplerEndpoint": "",
  "UaaEndpoint": "",
  "RoutingAPIEndpoint": "",
  "AccessToken": "",
  "RefreshToken": "",
  "UAAOAuthClient": "cf",
  "UAAOAuthClientSecret": "",
  "SSHOAuthClient": "",
  "OrganizationFields": {
    "GUID": "",
    "Name": "",
    "QuotaDefinition": {
      "name": "",
      "memory_limit": 0,
      "instance_memory_limit": 0,
      "total_routes": 0,
      "total_services": 0,
      "non_basic_services_allowed": false,
      "app_instance_limit": 0
    }
  },
  "SpaceFields": {
    "GUID": "",
    "Name": "",
    "AllowSSH": false
  },
  "SSLDisabled": false,
  "AsyncTimeout": 0,
  "Trace": "",
  "ColorEnabled": "",
  "Locale": "",
  "PluginRepos": [
    {
      "Name": "CF-Community",
      "URL": ")" + std::string(kCFCommunityPluginRepoURL) +
                          R"("
    }
  ],
  "MinCLIVersion": "",
  "MinRecommendedCLIVersion": ""
})");
  // The file holds tokens, so it and its directory must be closed to other users even though the
  // fixture's mask of 022 would let them read.
  if (support::HasPermissionBits()) {
    EXPECT_EQ(support::FileMode(dir_.Path(".skyloft/.cf")), 0700);
    EXPECT_EQ(support::FileMode(cfPath()), 0600);
  }
  EXPECT_TRUE(errors().empty());
}

// The strings differ from one another, so a getter that reads the wrong key is caught. The
// instance memory limit of -1 also shows that this field keeps its sign.
TEST_F(CfConfigTest, ReadsEveryField) {
  support::WriteFile(cfPath(), R"({
    "ConfigVersion": 3, "Target": "https://api", "APIVersion": "2.150.0",
    "AuthorizationEndpoint": "https://login", "LoggregatorEndpoint": "wss://log", "DopplerEndpoint": "wss://doppler",
    "UaaEndpoint": "https://uaa", "RoutingAPIEndpoint": "https://routing", "AccessToken": "bearer not.a.jwt",
    "RefreshToken": "r", "SSHOAuthClient": "ssh-proxy", "MinCLIVersion": "6.0.0", "MinRecommendedCLIVersion": "6.1.0",
    "OrganizationFields": {"GUID": "o-1", "Name": "org", "QuotaDefinition": {"guid": "q-1", "name": "big",
      "memory_limit": 10240, "instance_memory_limit": -1, "total_routes": 1000, "total_services": 100,
      "non_basic_services_allowed": true, "app_instance_limit": 25}},
    "SpaceFields": {"GUID": "s-1", "Name": "dev", "AllowSSH": true}, "SSLDisabled": true})");
  auto repo = Repo();
  EXPECT_EQ(repo->APIEndpoint(), "https://api");
  EXPECT_EQ(repo->APIVersion(), "2.150.0");
  EXPECT_TRUE(repo->HasAPIEndpoint());
  EXPECT_EQ(repo->AuthenticationEndpoint(), "https://login");
  EXPECT_EQ(repo->LoggregatorEndpoint(), "wss://log");
  EXPECT_EQ(repo->DopplerEndpoint(), "wss://doppler");
  EXPECT_EQ(repo->UAAEndpoint(), "https://uaa");
  EXPECT_EQ(repo->RoutingAPIEndpoint(), "https://routing");
  EXPECT_EQ(repo->SSHOAuthClient(), "ssh-proxy");
  EXPECT_EQ(repo->MinCFCLIVersion(), "6.0.0");
  EXPECT_EQ(repo->MinRecommendedCFCLIVersion(), "6.1.0");
  EXPECT_EQ(repo->UAAToken(), "bearer not.a.jwt");
  EXPECT_EQ(repo->UAARefreshToken(), "r");
  // Any stored token means logged in; one without claims has no user name.
  EXPECT_TRUE(repo->IsLoggedIn());
  EXPECT_EQ(repo->Username(), "");
  models::OrganizationFields org = repo->OrganizationFields();
  EXPECT_EQ(org.QuotaDefinition.GUID, "q-1");
  EXPECT_EQ(org.QuotaDefinition.MemoryLimitInMB, 10240);
  EXPECT_EQ(org.QuotaDefinition.InstanceMemoryLimitInMB, -1);
  EXPECT_EQ(org.QuotaDefinition.RoutesLimit, 1000);
  EXPECT_EQ(org.QuotaDefinition.ServicesLimit, 100);
  EXPECT_TRUE(org.QuotaDefinition.NonBasicServicesAllowed);
  EXPECT_EQ(org.QuotaDefinition.AppInstanceLimit, 25);
  EXPECT_TRUE(repo->HasOrganization());
  EXPECT_TRUE(repo->SpaceFields().AllowSSH);
  EXPECT_TRUE(repo->HasSpace());
  EXPECT_TRUE(repo->IsSSLDisabled());
  EXPECT_TRUE(errors().empty());
}

// Gives one half of each pair: an endpoint without an API version, an organization GUID without a
// name, and a space name without a GUID.
TEST_F(CfConfigTest, PresenceChecksNeedBothValues) {
  auto repo = Repo();
  repo->SetAPIEndpoint("https://api");
  EXPECT_FALSE(repo->HasAPIEndpoint());
  repo->SetOrganizationFields({"o-1", "", {}});
  EXPECT_FALSE(repo->HasOrganization());
  repo->SetSpaceFields({"", "dev", false});
  EXPECT_FALSE(repo->HasSpace());
}

// A file of another version reads as empty and stays as it is until a write.
TEST_F(CfConfigTest, OtherVersionsReadAsEmpty) {
  // The second file has no ConfigVersion at all, which counts as another version and not as the
  // current one.
  const std::string files[] = {
      R"({"ConfigVersion": 2, "Target": "https://api", "APIVersion": "2", "AccessToken": "bearer x",
          "OrganizationFields": {"GUID": "o", "Name": "n"}})",
      R"({"Target": "https://api", "APIVersion": "2", "AccessToken": "bearer x"})",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    support::WriteFile(cfPath(), file);
    auto repo = Repo();
    EXPECT_FALSE(repo->IsLoggedIn());
    EXPECT_EQ(repo->APIEndpoint(), "");
    EXPECT_FALSE(repo->HasOrganization());
    // Compared after the getters have run, so the load has already happened and must have left the
    // bytes as they were.
    EXPECT_EQ(cfFile(), file);
  }
  EXPECT_TRUE(errors().empty());
}

// Token writes after a load of another version, or after a structural write
// made then, leave a file that the next load accepts with every value.
TEST_F(CfConfigTest, TokenWritesAfterAnOutdatedFileStoreTheCurrentVersion) {
  const std::string v2 = R"({"ConfigVersion": 2, "Target": "https://old", "AccessToken": "bearer old"})";

  support::WriteFile(cfPath(), v2);
  // This repository is gone at the end of the statement, so the one made next has to get the token
  // from the file.
  Repo()->SetUAAToken("bearer new");
  auto reloaded = Repo();
  EXPECT_EQ(reloaded->UAAToken(), "bearer new");
  // The old target must not come back: the outdated values are dropped, not carried over under the
  // new version number.
  EXPECT_EQ(reloaded->APIEndpoint(), "");
  EXPECT_EQ(nlohmann::json::parse(cfFile())["ConfigVersion"], 3);
  // SpaceFields was not in the old file, so finding it shows that the whole record was written and
  // not just the token and the version.
  EXPECT_TRUE(nlohmann::json::parse(cfFile()).contains("SpaceFields"));

  // Second case: an ordinary setter writes first and the token goes on top. Neither write may undo
  // the other.
  support::WriteFile(cfPath(), v2);
  {
    auto repo = Repo();
    repo->SetAPIEndpoint("https://api");
    repo->SetUAARefreshToken("refresh");
  }
  reloaded = Repo();
  EXPECT_EQ(reloaded->APIEndpoint(), "https://api");
  EXPECT_EQ(reloaded->UAARefreshToken(), "refresh");
  EXPECT_EQ(nlohmann::json::parse(cfFile())["ConfigVersion"], 3);

  // The same from a missing file: the record's defaults go with the token.
  std::filesystem::remove(cfPath());
  Repo()->SetUAAToken("bearer t");
  nlohmann::json stored = nlohmann::json::parse(cfFile());
  EXPECT_EQ(stored["ConfigVersion"], 3);
  EXPECT_EQ(stored["UAAOAuthClient"], "cf");
  EXPECT_EQ(stored["PluginRepos"][0]["Name"], "CF-Community");
  EXPECT_TRUE(errors().empty());
}

// With a file of the current version the token is added to the keys already there, and no defaults
// such as UAAOAuthClient appear. The keys come out sorted, nested ones too: "b", "a" in
// FutureSetting becomes "a", "b".
TEST_F(CfConfigTest, TokenWriteKeepsUnknownKeys) {
  support::WriteFile(cfPath(),
                     R"({"ConfigVersion": 3, "Target": "https://api", "FutureSetting": {"b": 2, "a": 1}})");
  Repo()->SetUAAToken("bearer t");
  EXPECT_EQ(cfFile(), R"({
  "AccessToken": "bearer t",
  "ConfigVersion": 3,
  "FutureSetting": {
    "a": 1,
    "b": 2
  },
  "Target": "https://api"
})");
}

// The file is shared with the Cloud Foundry tool: a JSON object is never
// replaced by a load. A value the record cannot hold stops it (in a file of
// this version only; one of another version reads as empty whatever it
// holds), and an unknown key keeps its exact text through a token write.
TEST_F(CfConfigTest, ValuesBeyondTheRecordLeaveTheFileAlone) {
  // 520 nested arrays, used at the end as the value of an unknown key.
  const std::string deep = std::string(520, '[') + std::string(520, ']');
  struct Case {
    std::string file;
    std::string error;  // empty: read without error
  };
  // The first two are of version 3 and stop the load, one by size (a 64-bit real ends near
  // 1.8e308) and one by sign. The last two read as empty without an error: 2 is another version,
  // and 3e400 is not taken for 3.
  const Case cases[] = {
      {R"({"ConfigVersion": 3, "AccessToken": "bearer a", "AsyncTimeout": 1e400})",
       "cannot decode number 1e400 into field CFConfigData.AsyncTimeout: out of the range of a 64-bit real"},
      {R"({"ConfigVersion": 3, "AccessToken": "bearer a", "AsyncTimeout": -5})",
       "cannot decode number -5 into field CFConfigData.AsyncTimeout of type uint64"},
      {R"({"ConfigVersion": 2, "AccessToken": "bearer a", "AsyncTimeout": 1e400, "SSLDisabled": "no"})", ""},
      {R"({"ConfigVersion": 3e400, "AccessToken": "bearer a"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Clears what the previous case left, so that a ".bak" found below could only come from this
    // one.
    std::filesystem::remove_all(dir_.Path(".skyloft"));
    support::WriteFile(cfPath(), c.file);
    // The fixture's error list grows over the cases, so each case counts from where it began.
    size_t before = errors().size();
    auto repo = Repo();
    // In the error cases the token is still usable: a bad AsyncTimeout does not discard the
    // AccessToken beside it.
    EXPECT_EQ(repo->IsLoggedIn(), !c.error.empty());  // a file of another version reads as empty
    EXPECT_EQ(cfFile(), c.file);
    if (c.error.empty()) {
      EXPECT_EQ(errors().size(), before);
    } else {
      // The write is refused as well, since storing the record would lose the value it could not
      // hold. The load and this write together report two errors.
      repo->SetUAAToken("bearer b");
      EXPECT_EQ(cfFile(), c.file);
      ASSERT_EQ(errors().size(), before + 2);
      EXPECT_EQ(errors().back(), cfPath() + ": " + c.error);
    }
    // The file was never replaced, so there must be no backup copy of it either.
    EXPECT_FALSE(support::ReadFile(cfPath() + ".bak"));
  }

  const std::string file = R"({"ConfigVersion": 3, "AccessToken": "bearer a", "Future": )" + deep + "}";
  support::WriteFile(cfPath(), file);
  Repo()->SetUAAToken("bearer b");
  // The nested arrays stay on one line exactly as they were, while the keys around them are
  // indented and the token is replaced.
  EXPECT_EQ(cfFile(),
            "{\n  \"AccessToken\": \"bearer b\",\n  \"ConfigVersion\": 3,\n  \"Future\": " + deep + "\n}");
}

TEST_F(CfConfigTest, QuotaGUIDIsWrittenOnlyWhenSet) {
  auto repo = Repo();
  models::QuotaFields quota{"", "small", 512, 256, 10, 5, false, 3};
  repo->SetOrganizationFields({"o-1", "org", quota});
  // ordered_json keeps the order of the file; the plain json type sorts its keys and would hide a
  // change of order.
  auto stored = nlohmann::ordered_json::parse(cfFile());
  nlohmann::ordered_json q = stored["OrganizationFields"]["QuotaDefinition"];
  EXPECT_FALSE(q.contains("guid"));
  EXPECT_EQ(q.dump(), R"({"name":"small","memory_limit":512,"instance_memory_limit":256,"total_routes":10,)"
                      R"("total_services":5,"non_basic_services_allowed":false,"app_instance_limit":3})");

  quota.GUID = "q-1";
  repo->SetOrganizationFields({"o-1", "org", quota});
  q = nlohmann::ordered_json::parse(cfFile())["OrganizationFields"]["QuotaDefinition"];
  // When it is set, the GUID comes before the name and is not appended after the limits.
  EXPECT_EQ(q.begin().key(), "guid");
  EXPECT_EQ(q["guid"], "q-1");
}

}  // namespace
}  // namespace sdk::skyloft::configuration::core_config
