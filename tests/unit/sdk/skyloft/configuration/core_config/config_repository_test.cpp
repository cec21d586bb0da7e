/*
 * Checks the repository that keeps settings in two files, the host's and Cloud Foundry's, through
 * its setters, getters and clearing operations. Most tests change values through one repository
 * and read them through a fresh one on the same paths, so that memory cannot stand in for the
 * disk. Special persistors record the order, the number or the overlap of writes, which the files
 * themselves would not show. Further tests cover files without permission, several threads on one
 * repository, and the default locations under SKYLOFT_HOME.
 */
#include "sdk/skyloft/configuration/core_config/config_repository.h"

#include "config_fixture.h"

#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/skyloft/configuration/disk_persistor.h"
#include "support/counting_persistor.h"
#include "support/scoped_env.h"
#include "support/start_together.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sdk::skyloft::configuration::core_config {
namespace {

using ConfigRepositoryTest = ConfigFilesTest;

// Every change reaches its file: a new repository reads it back.
TEST_F(ConfigRepositoryTest, EveryChangeIsStored) {
  {
    // The inner scope ends this repository before the next one is made, so the values checked
    // below can come from the files alone.
    auto repo = Repo();
    repo->SetConsoleEndpoint("https://console");
    repo->SetRegion({"arkwell:yp:us-south", "us-south", "public"});
    repo->SetIAMEndpoint("https://iam");
    repo->SetIAMToken("bearer iam");
    repo->SetIAMRefreshToken("iam-refresh");
    repo->SetAccount({"acc", "Acme", "ann"});
    repo->SetResourceGroup({"rg", "default", "ACTIVE", true, "quota"});
    repo->SetPluginRepo({"Mine", "https://mine"});
    repo->SetHTTPTimeout(45);
    repo->SetCheckCLIVersionDisabled(true);
    repo->SetCLIInfoEndpoint("https://info/info");
    repo->SetUsageStatsDisabled(true);
    repo->SetAPIEndpoint("https://api");
    repo->SetAPIVersion("3.0");
    repo->SetAuthenticationEndpoint("https://login");
    repo->SetLoggregatorEndpoint("wss://log");
    repo->SetDopplerEndpoint("wss://doppler");
    repo->SetUAAEndpoint("https://uaa");
    repo->SetRoutingAPIEndpoint("https://routing");
    repo->SetSSHOAuthClient("ssh");
    repo->SetMinCFCLIVersion("6.0");
    repo->SetMinRecommendedCFCLIVersion("6.5");
    // The last number of the quota, 5, is the AppInstanceLimit checked below. As the final member
    // of a nested record, it shows that the whole record is written and read.
    repo->SetOrganizationFields({"org", "Org", {"q", "quota", 1, 2, 3, 4, true, 5}});
    repo->SetSpaceFields({"space", "Space", true});
    repo->SetSSLDisabled(true);
    repo->SetUAAToken("bearer uaa");
    repo->SetUAARefreshToken("uaa-refresh");
  }
  auto repo = Repo();
  EXPECT_EQ(repo->ConsoleEndpoint(), "https://console");
  EXPECT_EQ(repo->Region().ID, "arkwell:yp:us-south");
  EXPECT_EQ(repo->IAMEndpoint(), "https://iam");
  EXPECT_EQ(repo->IAMToken(), "bearer iam");
  EXPECT_EQ(repo->IAMRefreshToken(), "iam-refresh");
  EXPECT_EQ(repo->Account().Owner, "ann");
  EXPECT_EQ(repo->ResourceGroup().QuotaID, "quota");
  // Two entries, because a new host file already starts with the default repository "Skyloft".
  // "Mine" is appended after it, at index 1.
  ASSERT_EQ(repo->PluginRepos().size(), 2u);
  EXPECT_EQ(repo->PluginRepos()[1].Name, "Mine");
  EXPECT_EQ(repo->HTTPTimeout(), 45);
  EXPECT_TRUE(repo->CheckCLIVersionDisabled());
  EXPECT_EQ(repo->CLIInfoEndpoint(), "https://info/info");
  EXPECT_TRUE(repo->UsageStatsDisabled());
  EXPECT_EQ(repo->APIEndpoint(), "https://api");
  EXPECT_EQ(repo->APIVersion(), "3.0");
  EXPECT_EQ(repo->AuthenticationEndpoint(), "https://login");
  EXPECT_EQ(repo->LoggregatorEndpoint(), "wss://log");
  EXPECT_EQ(repo->DopplerEndpoint(), "wss://doppler");
  EXPECT_EQ(repo->UAAEndpoint(), "https://uaa");
  EXPECT_EQ(repo->RoutingAPIEndpoint(), "https://routing");
  EXPECT_EQ(repo->SSHOAuthClient(), "ssh");
  EXPECT_EQ(repo->MinCFCLIVersion(), "6.0");
  EXPECT_EQ(repo->MinRecommendedCFCLIVersion(), "6.5");
  EXPECT_EQ(repo->OrganizationFields().QuotaDefinition.AppInstanceLimit, 5);
  EXPECT_EQ(repo->SpaceFields().Name, "Space");
  EXPECT_TRUE(repo->IsSSLDisabled());
  EXPECT_EQ(repo->UAAToken(), "bearer uaa");
  EXPECT_EQ(repo->UAARefreshToken(), "uaa-refresh");
  // The fixture's handler only collects errors, so a load or save that failed without changing an
  // answer is caught here.
  EXPECT_TRUE(errors().empty());
}

TEST_F(ConfigRepositoryTest, SharedSettingsGoToBothFilesAndAreReadFromTheHostFile) {
  support::WriteFile(cfPath(), R"({"ConfigVersion": 3, "Locale": "fr-FR", "Trace": "cf.log"})");
  auto repo = Repo();
  // The Cloud Foundry file holds "fr-FR" and "cf.log", but the getters look in the host file,
  // which does not exist yet. The answer is therefore empty and not a fallback to the other file.
  EXPECT_EQ(repo->Locale(), "");
  EXPECT_EQ(repo->Trace(), "");
  repo->SetLocale("de-DE");
  repo->SetTrace("true");
  repo->SetColorEnabled("false");
  // The files are parsed directly, since the getters would show the host file's copy alone and
  // hide a missing write to the other one.
  auto sk = nlohmann::json::parse(skFile());
  auto cf = nlohmann::json::parse(cfFile());
  for (const auto* file : {&sk, &cf}) {
    EXPECT_EQ((*file)["Locale"], "de-DE");
    EXPECT_EQ((*file)["Trace"], "true");
    EXPECT_EQ((*file)["ColorEnabled"], "false");
  }
  EXPECT_EQ(repo->ColorEnabled(), "false");
}

// A file over a real path that notes each write in a log shared with
// another one.
class WriteNotingPersistor : public DiskPersistor {
 public:
  WriteNotingPersistor(std::string path, std::string name, std::shared_ptr<std::vector<std::string>> log)
      : DiskPersistor(std::move(path)), name_(std::move(name)), log_(std::move(log)) {}
  // The name is noted before the write starts, so the log gives the order in which writes were
  // begun, including one that then fails.
  common::Error Save(DataInterface& data) override {
    log_->push_back(name_);
    return DiskPersistor::Save(data);
  }

 private:
  std::string name_;
  // Both persistors of a repository hold the same log. Two separate logs could count writes but
  // not tell which file came first.
  std::shared_ptr<std::vector<std::string>> log_;
};

// Each change that touches both files writes them in its own order, one
// write each.
TEST_F(ConfigRepositoryTest, ChangesOfBothFilesWriteThemInOrder) {
  // The change is a plain function pointer, which works because the lambdas below capture nothing
  // and get the repository as their argument.
  struct Case {
    const char* name;
    void (*change)(ReadWriter&);
    std::vector<std::string> writes;
  };
  // The shared settings write the host file first, while the two clearing operations write the
  // Cloud Foundry file first.
  const std::vector<Case> cases = {
      {"SetLocale", [](ReadWriter& r) { r.SetLocale("de-DE"); }, {"host", "cf"}},
      {"SetTrace", [](ReadWriter& r) { r.SetTrace("true"); }, {"host", "cf"}},
      {"SetColorEnabled", [](ReadWriter& r) { r.SetColorEnabled("false"); }, {"host", "cf"}},
      {"ClearSession", [](ReadWriter& r) { r.ClearSession(); }, {"cf", "host"}},
      {"ClearAPIInfo", [](ReadWriter& r) { r.ClearAPIInfo(); }, {"cf", "host"}},
  };
  for (const Case& c : cases) {
    auto log = std::make_shared<std::vector<std::string>>();
    auto repo = NewCoreConfigFromPersistor(std::make_shared<WriteNotingPersistor>(cfPath(), "cf", log),
                                           std::make_shared<WriteNotingPersistor>(skPath(), "host", log),
                                           nullptr);
    // Locale is read from the host file and APIEndpoint from the Cloud Foundry file, so the two
    // calls load one file each.
    repo->Locale();  // both files loaded before the change
    repo->APIEndpoint();
    // Loading may write as well, for instance when a file does not exist yet. Those entries are
    // dropped so that the log holds the change alone.
    log->clear();
    c.change(*repo);
    // Comparing the whole list checks the order and the number at once: a second write of the same
    // file would add an entry.
    EXPECT_EQ(*log, c.writes) << c.name;
  }
}

TEST_F(ConfigRepositoryTest, ClearSessionAndClearAPIInfoTouchBothFiles) {
  // Every setting that is checked as empty below gets a value first, or the test would pass
  // without anything being cleared.
  auto repo = Repo();
  repo->SetIAMToken("bearer i");
  repo->SetIAMRefreshToken("ir");
  repo->SetAccount({"acc", "Acme", "ann"});
  repo->SetResourceGroup({"rg", "default", "", false, ""});
  repo->SetUAAToken("bearer u");
  repo->SetUAARefreshToken("ur");
  repo->SetOrganizationFields({"org", "Org", {"q", "quota", 1, 2, 3, 4, true, 5}});
  repo->SetSpaceFields({"space", "Space", true});
  repo->SetAPIEndpoint("https://api");
  repo->SetRegion({"arkwell:yp:us-south", "us-south", "public"});
  repo->SetConsoleEndpoint("https://console");

  // Both calls run before the first check, so the test shows what they clear together and not
  // which of them clears which setting.
  repo->ClearSession();
  repo->ClearAPIInfo();

  auto reloaded = Repo();
  EXPECT_EQ(reloaded->IAMToken(), "");
  EXPECT_EQ(reloaded->IAMRefreshToken(), "");
  EXPECT_FALSE(reloaded->HasAccount());
  EXPECT_FALSE(reloaded->HasResourceGroup());
  EXPECT_FALSE(reloaded->IsLoggedIn());
  EXPECT_EQ(reloaded->UAARefreshToken(), "");
  EXPECT_EQ(reloaded->OrganizationFields().QuotaDefinition.Name, "");
  EXPECT_FALSE(reloaded->HasSpace());
  EXPECT_EQ(reloaded->APIEndpoint(), "");
  EXPECT_EQ(reloaded->ConsoleEndpoint(), "");
  EXPECT_EQ(reloaded->CloudName(), "");
  // With the region gone the cloud name is empty, but the cloud type still has its default,
  // "public".
  EXPECT_EQ(reloaded->CloudType(), "public");
}

TEST_F(ConfigRepositoryTest, LoadAndSaveErrorsGoToTheHandler) {
  // Root may open files whatever their mode, so the errors expected below can only be had by
  // running as another user.
  if (!support::HasPermissionBits()) GTEST_SKIP() << "needs permission bits and another user";
  // Mode 0200 gives other users no access, so both loading and saving fail. The Cloud Foundry file
  // below is readable by everyone but writable by its owner alone, so loading works and only
  // saving fails.
  support::WriteFile(skPath(), R"({"ConsoleEndpoint": "https://console"})", 0200);
  support::WriteFile(cfPath(), R"({"ConfigVersion": 3, "Target": "https://api"})", 0644);
  ::chmod(dir_.Path(".skyloft").c_str(), 0755);
  ::chmod(dir_.Path(".skyloft/.cf").c_str(), 0555);
  // The work under the other user returns one string, and the comparison takes place outside, back
  // under the test's own user.
  std::string seen = support::RunUnprivileged([&] {
    std::vector<std::string> errs;
    auto repo = NewCoreConfigFromPath(cfPath(), skPath(), [&](const common::Error& err) {
      // The prefix shows that the handler gets an error still recognisable as a permission error,
      // not just one with a matching text.
      errs.push_back((common::file_helpers::IsPermission(err) ? "permission: " : "") + err->Error());
    });
    std::string out = repo->ConsoleEndpoint() + "|";  // unreadable: the defaults
    repo->SetConsoleEndpoint("https://new");          // and the save fails too
    out += repo->ConsoleEndpoint() + "|";             // the change stays in memory
    repo->SetAPIVersion("3");                         // read-only file
    out += repo->APIVersion();
    for (const std::string& e : errs) out += "\n" + e;
    return out;
  });
  EXPECT_EQ(seen, "|https://new|3\npermission: open " + skPath() + ": permission denied\npermission: open " +
                      skPath() + ": permission denied\npermission: open " + cfPath() + ": permission denied");
  // A failed save must leave the old content whole, so both files are compared with the text that
  // was written at the start.
  EXPECT_EQ(support::ReadFile(skPath()), R"({"ConsoleEndpoint": "https://console"})");
  EXPECT_EQ(support::ReadFile(cfPath()), R"({"ConfigVersion": 3, "Target": "https://api"})");
}

// Reads and writes from several threads: no read sees half a change, and no
// change is lost in memory or on disk.
TEST_F(ConfigRepositoryTest, ConcurrentReadsAndWrites) {
  auto repo = Repo();
  // Four writers with 20 changes each add 80 plug-in repositories. With the default one the list
  // must end with 81.
  constexpr int kWriters = 4, kChanges = 20;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, shrunk{0}, reads{0};

  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      for (int n = 0; n < kChanges; ++n) {
        // Each change has a name of its own, such as "w2-7", and uses it in every text field of a
        // record. Two different names in one record then prove that a reader saw half a change.
        std::string id = "w" + std::to_string(w) + "-" + std::to_string(n);
        repo->SetPluginRepo({id, "https://" + id});
        repo->SetAccount({id, id, id});
        repo->SetIAMToken("bearer " + id);
        repo->SetOrganizationFields({id, id, {id, id, n, n, n, n, false, n}});
      }
    });
  }
  for (int r = 0; r < 2; ++r) {
    threads.emplace_back([&] {
      size_t last = 0;
      while (!done) {
        models::Account a = repo->Account();
        if (a.GUID != a.Name || a.Name != a.Owner) ++torn;
        models::OrganizationFields o = repo->OrganizationFields();
        if (o.GUID != o.Name || o.QuotaDefinition.GUID != o.GUID) ++torn;
        // Writers only add repositories, so a reader must not see the list get shorter. A smaller
        // size than last time means that a change was overwritten.
        size_t size = repo->PluginRepos().size();
        if (size < last) ++shrunk;
        last = size;
        ++reads;
      }
    });
  }
  // The writers have the first four places in the vector and are joined first. Only then is done
  // set, so the readers keep reading for as long as there are changes; joining a reader before
  // that would wait forever.
  for (int w = 0; w < kWriters; ++w) threads[static_cast<size_t>(w)].join();
  done = true;
  for (size_t t = kWriters; t < threads.size(); ++t) threads[t].join();

  EXPECT_EQ(torn, 0);
  EXPECT_EQ(shrunk, 0);
  // Without a single completed read, the two zero counts above would prove nothing.
  EXPECT_GT(reads, 0);

  std::set<std::string> want{"Skyloft"};
  for (int w = 0; w < kWriters; ++w) {
    for (int n = 0; n < kChanges; ++n) want.insert("w" + std::to_string(w) + "-" + std::to_string(n));
  }
  auto names = [](const std::vector<models::PluginRepo>& repos) {
    std::set<std::string> out;
    for (const auto& r : repos) out.insert(r.Name);
    return out;
  };
  EXPECT_EQ(names(repo->PluginRepos()), want);
  // The set of names hides duplicates, so the size is compared too: an entry stored twice would
  // make the list longer than the set.
  EXPECT_EQ(repo->PluginRepos().size(), want.size());

  auto reloaded = Repo();
  EXPECT_EQ(names(reloaded->PluginRepos()), want);
  // Which writer came last differs from run to run. The file is therefore compared with memory and
  // not with a fixed name.
  EXPECT_EQ(reloaded->Account().GUID, repo->Account().GUID);
  EXPECT_EQ(reloaded->IAMToken(), repo->IAMToken());
  EXPECT_EQ(reloaded->OrganizationFields().GUID, repo->OrganizationFields().GUID);
  EXPECT_TRUE(errors().empty());
}

// A host file in memory whose saves note when another save is under way.
class OverlapNotingPersistor : public Persistor {
 public:
  bool Exists() override { return false; }
  // Loading saves the data as it stands, so even a thread that starts with a read causes a save.
  // That makes an overlap possible right at the first operation.
  common::Error Load(DataInterface& data) override { return Save(data); }
  common::Error Read(DataInterface&) override { return common::NewError("not used"); }
  common::Error Save(DataInterface& data) override {
    // fetch_add gives the count before this save. It is 0 when no other save is under way; a
    // second thread arriving meanwhile gets 1 and is noted as an overlap.
    if (saving_.fetch_add(1) != 0) ++overlaps;
    auto bytes = data.Marshal();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a save that takes its time
    // Comes before the return on error, so that a failed save does not stay counted as running and
    // make later ones look like overlaps.
    --saving_;
    if (!bytes) return bytes.error();
    // The mutex guards only saved_ and is taken late on purpose. Held from the start, it would
    // make the saves take turns by itself, and no overlap could be seen.
    std::lock_guard lock(mu_);
    saved_ = std::move(*bytes);
    return nullptr;
  }
  std::string saved() {
    std::lock_guard lock(mu_);
    return saved_;
  }

  std::atomic<int> overlaps = 0;

 private:
  std::atomic<int> saving_ = 0;
  std::mutex mu_;
  std::string saved_;
};

// Threads whose first operations of a new repository start at the same
// moment, readers and writers, still take turns: no save overlaps another
// and every change is kept, in memory and in the file.
TEST_F(ConfigRepositoryTest, ThreadsMeetingAtTheFirstOperationTakeTurns) {
  constexpr int kThreads = 6, kRounds = 40;
  // Each round needs a new repository, because the first operation happens once per repository.
  // The repetition gives the threads many chances to meet there.
  for (int round = 0; round < kRounds; ++round) {
    auto persistor = std::make_shared<OverlapNotingPersistor>();
    auto repo = createSkyloftConfigFromPersistor(
        persistor, [](const common::Error& err) { ADD_FAILURE() << common::ErrorText(err); });
    support::StartTogether(kThreads, [&](int t) {
      // With six threads, 1, 3 and 5 read first, while 0, 2 and 4 go straight to their change.
      if (t % 2) repo->PluginRepos();  // half of them start with a read
      repo->SetPluginRepo({"t" + std::to_string(t), "https://t"});
    });

    ASSERT_EQ(persistor->overlaps, 0) << "round " << round;
    // The default repository and one per thread make 7. The file is checked for the same number
    // below, since its last save must include the changes of every thread.
    ASSERT_EQ(repo->PluginRepos().size(), 1u + kThreads) << "round " << round;
    ASSERT_EQ(nlohmann::json::parse(persistor->saved())["PluginRepos"].size(), 1u + kThreads)
        << "round " << round;
  }
}

TEST_F(ConfigRepositoryTest, RepositoriesOverAnyPersistor) {
  // The Cloud Foundry persistor is the first argument and the host's the second. Swapped, each
  // token would go to the wrong path, and the fresh repositories below would not find it.
  auto repo = NewCoreConfigFromPersistor(NewDiskPersistor(cfPath()), NewDiskPersistor(skPath()), nullptr);
  repo->SetUAAToken("bearer u");
  repo->SetIAMToken("bearer i");
  EXPECT_EQ(Repo()->UAAToken(), "bearer u");
  EXPECT_EQ(Repo()->IAMToken(), "bearer i");
}

// A new access token and its refresh token reach each file in one write, and
// the file is the one that the two single setters leave.
TEST_F(ConfigRepositoryTest, TokenPairsAreStoredInOneWrite) {
  // Both files hold a key that the repository has no setter for, "Zeta" and "Extra", and an old
  // token among other fields. A write has to change the tokens in place and keep the rest.
  const std::string skStart = R"({"Zeta": 1, "IAMToken": "old", "IAMRefreshToken": "old-r", "Region": "r"})";
  const std::string cfStart = R"({"ConfigVersion": 3, "AccessToken": "old", "Extra": [1], "Target": "t"})";
  std::string skTwoWrites, cfTwoWrites;
  // The round with single setters must run first, because it leaves the texts that the paired
  // round is compared with.
  for (bool paired : {false, true}) {
    support::WriteFile(skPath(), skStart);
    support::WriteFile(cfPath(), cfStart);
    auto sk = support::NewCountingPersistor(skPath());
    auto cf = support::NewCountingPersistor(cfPath());
    auto repo = NewCoreConfigFromPersistor(cf, sk, nullptr);
    if (paired) {
      repo->SetIAMTokens("bearer i", "i-r");
      repo->SetUAATokens("bearer u", "u-r");
      // One write for two values; the single setters need one write each. The count starts with
      // the persistor, so a write during loading would also raise it.
      EXPECT_EQ(sk->saves, 1);
      EXPECT_EQ(cf->saves, 1);
      // The full text is compared, so key order and spacing must match too, not just the values.
      EXPECT_EQ(skFile(), skTwoWrites);
      EXPECT_EQ(cfFile(), cfTwoWrites);
    } else {
      repo->SetIAMToken("bearer i");
      repo->SetIAMRefreshToken("i-r");
      repo->SetUAAToken("bearer u");
      repo->SetUAARefreshToken("u-r");
      skTwoWrites = skFile();
      cfTwoWrites = cfFile();
    }
    EXPECT_EQ(repo->IAMRefreshToken(), "i-r");
    EXPECT_EQ(repo->UAAToken(), "bearer u");
  }
  // Guards the comparison above, which would also hold if both rounds had lost the unknown key or
  // failed to store the new refresh token.
  EXPECT_NE(skTwoWrites.find("\"Zeta\": 1"), std::string::npos);
  EXPECT_NE(cfTwoWrites.find("\"u-r\""), std::string::npos);

  // After a fallback load the pair is stored with the record's values.
  std::filesystem::remove_all(dir_.Path(".skyloft"));
  // The directory is gone, so this repository starts from the defaults. It is a temporary that
  // ends with the statement, and the checks below depend on the file it leaves.
  Repo()->SetIAMTokens("bearer n", "n-r");
  auto reloaded = Repo();
  EXPECT_EQ(reloaded->IAMToken(), "bearer n");
  EXPECT_EQ(reloaded->IAMRefreshToken(), "n-r");
  // The one entry is the default repository: the write stored the whole default record and not the
  // two tokens alone.
  EXPECT_EQ(reloaded->PluginRepos().size(), 1u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ConfigRepositoryTest, DefaultLocationsFollowSkyloftHome) {
  // Points the default locations at the fixture's directory, so skFile and cfFile read the same
  // files that NewCoreConfig chooses by itself.
  support::ScopedEnv home("SKYLOFT_HOME", dir_.path());
  auto repo = NewCoreConfig(nullptr);
  // A shared setting is used because it is written to both files, so one call shows where each of
  // them lies.
  repo->SetLocale("ja-JP");
  EXPECT_EQ(nlohmann::json::parse(skFile())["Locale"], "ja-JP");
  EXPECT_EQ(nlohmann::json::parse(cfFile())["Locale"], "ja-JP");
}

}  // namespace
}  // namespace sdk::skyloft::configuration::core_config
