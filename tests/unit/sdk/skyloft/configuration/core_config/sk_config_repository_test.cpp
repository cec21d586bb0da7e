#include "sdk/skyloft/configuration/core_config/sk_config_repository.h"

#include "config_fixture.h"

#include "sdk/skyloft/configuration/disk_persistor.h"
#include "sdk/skyloft/configuration/settings.h"
#include "support/latch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace sdk::skyloft::configuration::core_config {
namespace {

using SkConfigTest = ConfigFilesTest;

// Compared byte for byte with the stored file, so key order, two-space indentation and the absent
// final newline all matter. The keys stand in the record's order, not sorted, and the built-in
// plugin repository is the one entry that is not blank, zero or false.
const std::string kDefaultHostFile = R"({
  "ConsoleEndpoint": "",
  "Region": "",
  "RegionID": "",
  "RegionType": "",
  "IAMEndpoint": "",
  "IAMID": "",
  "IAMToken": "",
  "IAMRefreshToken": "",
  "Account": {
    "GUID": "",
    "Name": "",
    "Owner": ""
  },
  "ResourceGroup": {
    "GUID": "",
    "Name": "",
    "State": "",
    "Default": false,
    "QuotaID": ""
  },
  "PluginRepos": [
    {
      "Name": "Skyloft",
      "URL": ")" + std::string(kProductionPluginRepoURL) +
                                     R"("
    }
  ],
  "Locale": "",
  "Trace": "",
  "ColorEnabled": "",
  "HTTPTimeout": 0,
  "CLIInfoEndpoint": "",
  "CheckCLIVersionDisabled": false,
  "UsageStatsDisabled": false
})";

// A plain getter is enough to trigger the load, and a load that finds no file writes the defaults
// at once.
TEST_F(SkConfigTest, FirstRunCreatesTheFileWithDefaults) {
  auto repo = Repo();
  EXPECT_FALSE(support::ReadFile(skPath()));  // nothing is read before the first operation
  EXPECT_EQ(repo->Locale(), "");
  // Locale() above was the first operation, so it is what made this file.
  EXPECT_EQ(skFile(), kDefaultHostFile);
  if (support::HasPermissionBits()) {
    EXPECT_EQ(support::FileMode(dir_.Path(".skyloft")), 0700);
    EXPECT_EQ(support::FileMode(skPath()), 0600);
  }
  EXPECT_EQ(cfFile(), "<missing>");  // the other file loads on its own first use
  ASSERT_EQ(repo->PluginRepos().size(), 1u);
  EXPECT_EQ(repo->PluginRepos()[0].Name, "Skyloft");
  // The file stores an empty CLIInfoEndpoint, as kDefaultHostFile shows. The getter puts the
  // production address in its place, and that address is not written back.
  EXPECT_EQ(repo->CLIInfoEndpoint(), kProductionCLIInfoEndpoint);
  EXPECT_TRUE(errors().empty());
}

// The lower-case keys consoleendpoint, guid, name and url must reach the same fields as the usual
// spelling, inside nested objects and list entries too. The Unknown object is skipped without an
// error.
TEST_F(SkConfigTest, ReadsEveryFieldWithKeysInAnyLetterCase) {
  support::WriteFile(skPath(), R"({
    "consoleendpoint": "https://console.example.test",
    "Region": "us-south", "RegionID": "arkwell:yp:us-south", "RegionType": "public",
    "IAMEndpoint": "https://iam.example.test", "IAMToken": "bearer t", "IAMRefreshToken": "r",
    "Account": {"guid": "acc-1", "Name": "Acme", "Owner": "ann"},
    "ResourceGroup": {"GUID": "rg-1", "Name": "default", "State": "ACTIVE", "Default": true, "QuotaID": "q"},
    "PluginRepos": [{"Name": "Skyloft", "URL": "https://a"}, {"name": "Mine", "url": "https://b"}],
    "Locale": "de-DE", "Trace": "true", "ColorEnabled": "false", "HTTPTimeout": 30,
    "CLIInfoEndpoint": "https://info.example.test/info",
    "CheckCLIVersionDisabled": true, "UsageStatsDisabled": true, "Unknown": {"x": 1}})");
  auto repo = Repo();
  EXPECT_EQ(repo->ConsoleEndpoint(), "https://console.example.test");
  // The region is put together from three flat keys: RegionID, Region and RegionType.
  models::Region region = repo->Region();
  EXPECT_EQ(region.ID, "arkwell:yp:us-south");
  EXPECT_EQ(region.Name, "us-south");
  EXPECT_EQ(region.Type, "public");
  // Derived from the identifier and not stored: the middle part of arkwell:yp:us-south is yp,
  // which maps to skyloft. CloudType() below is simply RegionType.
  EXPECT_EQ(repo->CloudName(), "skyloft");
  EXPECT_EQ(repo->CloudType(), "public");
  EXPECT_EQ(repo->IAMEndpoint(), "https://iam.example.test");
  EXPECT_EQ(repo->IAMToken(), "bearer t");
  EXPECT_EQ(repo->IAMRefreshToken(), "r");
  EXPECT_EQ(repo->Account().GUID, "acc-1");
  EXPECT_EQ(repo->Account().Owner, "ann");
  EXPECT_TRUE(repo->HasAccount());
  models::ResourceGroup rg = repo->ResourceGroup();
  EXPECT_EQ(rg.State, "ACTIVE");
  EXPECT_TRUE(rg.Default);
  EXPECT_EQ(rg.QuotaID, "q");
  EXPECT_TRUE(repo->HasResourceGroup());
  ASSERT_EQ(repo->PluginRepos().size(), 2u);
  EXPECT_EQ(repo->PluginRepos()[1].URL, "https://b");
  EXPECT_EQ(repo->Locale(), "de-DE");
  EXPECT_EQ(repo->Trace(), "true");
  EXPECT_EQ(repo->ColorEnabled(), "false");
  EXPECT_EQ(repo->HTTPTimeout(), 30);
  EXPECT_EQ(repo->CLIInfoEndpoint(), "https://info.example.test/info");
  EXPECT_TRUE(repo->CheckCLIVersionDisabled());
  EXPECT_TRUE(repo->UsageStatsDisabled());
  EXPECT_TRUE(errors().empty());
}

// SetAccount encodes the record afresh, so the output has the record's full set of keys in its own
// order. ConsoleEndpoint and HTTPTimeout 5 come through from the loaded file, and fields it lacked
// appear as blanks.
TEST_F(SkConfigTest, StructuralWriteStoresTheRecordForm) {
  // No PluginRepos key: the list is absent and written as null; the unknown
  // key leaves the file.
  support::WriteFile(skPath(), R"({"Extra": {"z": 1}, "ConsoleEndpoint": "https://c", "HTTPTimeout": 5})");
  auto repo = Repo();
  // A file without the key gives an empty list. The Skyloft entry is a default for a missing file,
  // not for a missing key.
  EXPECT_TRUE(repo->PluginRepos().empty());
  repo->SetAccount({"g-1", "A <&> B", "o\u2028"});
  EXPECT_EQ(skFile(), R"({
  "ConsoleEndpoint": "https://c",
  "Region": "",
  "RegionID": "",
  "RegionType": "",
  "IAMEndpoint": "",
  "IAMID": "",
  "IAMToken": "",
  "IAMRefreshToken": "",
  "Account": {
    "GUID": "g-1",
    "Name": "A \u003c\u0026\u003e B",
    "Owner": "o\u2028"
  },
  "ResourceGroup": {
    "GUID": "",
    "Name": "",
    "State": "",
    "Default": false,
    "QuotaID": ""
  },
  "PluginRepos": null,
  "Locale": "",
  "Trace": "",
  "ColorEnabled": "",
  "HTTPTimeout": 5,
  "CLIInfoEndpoint": "",
  "CheckCLIVersionDisabled": false,
  "UsageStatsDisabled": false
})");
}

// Unlike a structural write, this one adds no blank fields and keeps the unknown keys. Sorting
// goes by byte value, so Zeta comes before alpha, and the keys inside Account are sorted as well.
TEST_F(SkConfigTest, TokenWriteKeepsEveryKeyOfTheFileSorted) {
  support::WriteFile(skPath(), R"({"Zeta": 1, "IAMToken": "old", "Account": {"Name": "a", "GUID": "g"},
    "alpha": [1, 2.5, "x"], "ConsoleEndpoint": "https://c"})");
  auto repo = Repo();
  repo->SetIAMToken("bearer new");
  EXPECT_EQ(skFile(), R"({
  "Account": {
    "GUID": "g",
    "Name": "a"
  },
  "ConsoleEndpoint": "https://c",
  "IAMToken": "bearer new",
  "Zeta": 1,
  "alpha": [
    1,
    2.5,
    "x"
  ]
})");
  // The key was not in the file before, so a token write can add one as well as replace one. The
  // new repository below proves that both tokens came from disk and not from memory.
  repo->SetIAMRefreshToken("refresh");
  auto again = Repo();
  EXPECT_EQ(again->IAMToken(), "bearer new");
  EXPECT_EQ(again->IAMRefreshToken(), "refresh");
  EXPECT_EQ(again->Account().Name, "a");

  // A structural write afterwards drops what the record does not know.
  again->SetTrace("true");
  nlohmann::json stored = nlohmann::json::parse(skFile());
  EXPECT_FALSE(stored.contains("Zeta"));
  EXPECT_FALSE(stored.contains("alpha"));
  // A token stored by a token write belongs to the record too, so the structural write carries it
  // over.
  EXPECT_EQ(stored["IAMRefreshToken"], "refresh");
}

// A token write changes the file as it is at that moment. What happened to it
// since the load decides what the write starts from.
TEST_F(SkConfigTest, TokenWriteStartsFromTheFileAsItIsNow) {
  const std::string loaded = R"({"ConsoleEndpoint": "https://loaded", "IAMToken": "old"})";
  struct Case {
    std::string name;
    std::optional<std::string> meanwhile;  // the file's contents at the write; nullopt: removed
    std::string wantConsole;
    // Expected contents of the .bak copy. An empty string stands for no copy, because a failed
    // read is turned into "" below.
    std::string wantBak;
  };
  const Case cases[] = {
      {"changed", R"({"ConsoleEndpoint": "https://changed", "Other": [1]})", "https://changed", ""},
      {"removed", std::nullopt, "https://loaded", ""},
      {"damaged", R"({"ConsoleEndpoint": "https://dam)", "https://loaded",
       R"({"ConsoleEndpoint": "https://dam)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the .bak copy along with the file, so nothing left by one case can satisfy the
    // checks of the next.
    std::filesystem::remove_all(dir_.Path(".skyloft"));
    support::WriteFile(skPath(), loaded);
    auto repo = Repo();
    // This read is needed as well as checked: it forces the load before the file is altered.
    // Without it the setter would load the altered contents first and the test would lose its
    // point.
    ASSERT_EQ(repo->ConsoleEndpoint(), "https://loaded");
    if (c.meanwhile) {
      support::WriteFile(skPath(), *c.meanwhile);
    } else {
      std::filesystem::remove(skPath());
    }
    repo->SetIAMTokens("bearer new", "r");
    nlohmann::json stored = nlohmann::json::parse(skFile());
    EXPECT_EQ(stored["ConsoleEndpoint"], c.wantConsole);
    EXPECT_EQ(stored["IAMToken"], "bearer new");
    EXPECT_EQ(stored["IAMRefreshToken"], "r");
    // The key exists only in the changed file, so finding it shows that the write merged into the
    // current contents.
    EXPECT_EQ(stored.contains("Other"), c.name == "changed");
    EXPECT_EQ(support::ReadFile(skPath() + ".bak").value_or(""), c.wantBak);
    EXPECT_EQ(repo->IAMToken(), "bearer new");
  }
  EXPECT_TRUE(errors().empty());
}

// A token write after a load that filled no key map (missing or damaged
// file) stores the record's values with the token.
TEST_F(SkConfigTest, TokenWriteAfterFallbackLoadKeepsTheRecord) {
  struct Case {
    std::string name;
    std::optional<std::string> file;
    std::string wantConsole;
    size_t wantRepos;
  };
  // The two kinds of fallback differ. A missing file yields the defaults with one plugin
  // repository, while a file that cannot be used as an object yields a blank record with none.
  const Case cases[] = {
      {"missing file", std::nullopt, "", 1},
      {"invalid JSON", "{\"ConsoleEndpoint\": ", "", 0},
      {"JSON that is not an object", "[1, 2]", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_.Path(".skyloft"));
    if (c.file) support::WriteFile(skPath(), *c.file);
    // The setter is the first operation on this repository, so the load, its fallback and the
    // token write happen in one call.
    Repo()->SetIAMToken("bearer t");
    auto reloaded = Repo();
    EXPECT_EQ(reloaded->IAMToken(), "bearer t");
    EXPECT_EQ(reloaded->ConsoleEndpoint(), c.wantConsole);
    EXPECT_EQ(reloaded->PluginRepos().size(), c.wantRepos);
    nlohmann::json stored = nlohmann::json::parse(skFile());
    // These two keys were in none of the inputs. Their presence shows that the whole record was
    // written and not an object holding just the token.
    EXPECT_TRUE(stored.contains("HTTPTimeout"));
    EXPECT_TRUE(stored.contains("PluginRepos"));
  }
  EXPECT_TRUE(errors().empty());
}

// A persistor over the file that takes its time between the read and the
// save of an update, as a process that is slow to rename its file does.
class SlowUpdates : public Persistor {
 public:
  SlowUpdates(const std::string& path, support::Latch& reading) : disk_(path), reading_(reading) {}
  bool Exists() override { return disk_.Exists(); }
  common::Error Load(DataInterface& data) override { return disk_.Load(data); }
  common::Error Read(DataInterface& data) override { return disk_.Read(data); }
  common::Error Save(DataInterface& data) override {
    Pause();
    return disk_.Save(data);
  }
  common::Error Update(DataInterface& current,
                       const std::function<DataInterface*(const common::Error&)>& next) override {
    return disk_.Update(current, [&](const common::Error& err) {
      DataInterface* out = next(err);
      Pause();
      return out;
    });
  }

 private:
  void Pause() {
    reading_.Open();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  DiskPersistor disk_;
  support::Latch& reading_;
};

// Two processes' token writes one after the other: the second waits for the
// first one's rename and starts from what it wrote.
TEST_F(SkConfigTest, TokenWritesOfTwoProcessesDoNotUndoEachOther) {
  support::WriteFile(skPath(), R"({"IAMToken": "bearer old", "IAMRefreshToken": "old"})");
  support::Latch reading;
  auto slow = createSkyloftConfigFromPersistor(std::make_shared<SlowUpdates>(skPath(), reading), nullptr);
  auto other = Repo();
  ASSERT_EQ(slow->IAMToken(), "bearer old");
  ASSERT_EQ(other->IAMToken(), "bearer old");
  std::thread refresh([&] { slow->SetIAMToken("bearer new"); });
  EXPECT_TRUE(reading.WaitFor(support::kEventWait)) << "the slow token write never began";
  other->SetIAMRefreshToken("new");
  refresh.join();
  nlohmann::json stored = nlohmann::json::parse(skFile());
  EXPECT_EQ(stored["IAMToken"], "bearer new");
  EXPECT_EQ(stored["IAMRefreshToken"], "new");
  EXPECT_TRUE(errors().empty());
}

// A broken character costs only itself: the login survives.
TEST_F(SkConfigTest, BrokenTextInTheFileKeepsTheRest) {
  const std::string file =
      "{\"Region\": \"M\xfcnchen\", \"IAMToken\": \"bearer t\", \"IAMRefreshToken\": \"r\\ud800\"}";
  support::WriteFile(skPath(), file);
  auto repo = Repo();
  EXPECT_EQ(repo->IAMToken(), "bearer t");
  EXPECT_EQ(repo->Region().Name, "M\uFFFDnchen");
  EXPECT_EQ(repo->IAMRefreshToken(), "r\uFFFD");
  EXPECT_EQ(skFile(), file);  // read, not rewritten
  EXPECT_TRUE(errors().empty());
}

// A value beyond what the JSON reader holds exactly, under a key the record
// does not know, costs nothing: the file is read, and a token write gives
// that value back with its exact text.
TEST_F(SkConfigTest, UnknownKeysBeyondTheReadersLimitsKeepTheirText) {
  // The values pass different limits: 513 nested arrays against a depth of 512, integers too large
  // for 64 bits, exponents beyond a double, and a fraction with more digits than a double can
  // keep.
  const std::string values[] = {
      std::string(513, '[') + std::string(513, ']'),
      "{\"big\": 1" + std::string(308, '0') + ", \"n\": [1e400, -1e400]}",
      "123456789012345678901234567890",
      "0.1000000000000000000000001",
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value.substr(0, 40));
    // The keys are already in sorted order, so after the token write the text differs just in the
    // token and the layout of the outer object.
    const std::string file = R"({"IAMToken": "bearer old", "Region": "r", "Zeta": )" + value + "}";
    support::WriteFile(skPath(), file);
    auto repo = Repo();
    EXPECT_EQ(repo->Region().Name, "r");
    EXPECT_EQ(skFile(), file);  // read, not rewritten
    repo->SetIAMToken("bearer new");
    // The outer object is laid out again, but the value is repeated character for character,
    // including the spacing inside the nested object.
    EXPECT_EQ(skFile(),
              "{\n  \"IAMToken\": \"bearer new\",\n  \"Region\": \"r\",\n  \"Zeta\": " + value + "\n}");
    EXPECT_EQ(Repo()->IAMToken(), "bearer new");
    // A .bak copy would mean that the file had been taken for damaged.
    EXPECT_FALSE(support::ReadFile(skPath() + ".bak"));
  }
  EXPECT_TRUE(errors().empty());
}

// Re-indenting a value can make it many times larger (each level of nesting
// adds two spaces to each of its lines): a value that would more than
// double goes back as its text, so that rewrites leave a file its reader takes.
TEST_F(SkConfigTest, TokenWritesKeepTheFileAboutAsLargeAsItCame) {
  std::string deep = "[";
  for (int i = 0; i < 140; ++i) deep += (i ? "," : "") + std::string(500, '[') + std::string(500, ']');
  deep += "]";
  const std::string escapes = "\"" + std::string(100000, '<') + "\"";  // each written as \u003c
  const std::string file = R"({"IAMToken": "bearer old", "Region": "r", "Deep": )" + deep +
                           R"(, "Escapes": )" + escapes + R"(, "Small": {"b": [1, 2], "a": true}})";
  support::WriteFile(skPath(), file);
  auto repo = Repo();
  repo->SetIAMToken("bearer new");
  repo->SetIAMRefreshToken("refresh");
  // Compared as booleans: a failure should not print the whole file.
  EXPECT_TRUE(skFile() ==
              "{\n  \"Deep\": " + deep + ",\n  \"Escapes\": " + escapes +
                  ",\n  \"IAMRefreshToken\": \"refresh\",\n  \"IAMToken\": \"bearer new\",\n  \"Region\": "
                  "\"r\",\n  \"Small\": {\n    \"a\": true,\n    \"b\": [\n      1,\n      2\n    ]\n  }\n}")
      << skFile().size() << " bytes";
  auto again = Repo();
  EXPECT_EQ(again->IAMToken(), "bearer new");
  EXPECT_EQ(again->Region().Name, "r");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A file that is a JSON object is never replaced by a load: a value that a
// field of the record cannot hold stops the repository with an error naming
// the file and the field, and nothing is written then, not even a token.
TEST_F(SkConfigTest, ValuesTheRecordCannotHoldLeaveTheFileAlone) {
  // 600 levels are too deep for the reader. The same depth is harmless under an unknown key, but
  // here it sits in Account, which the record has to decode.
  const std::string nested = "{\"GUID\": " + std::string(600, '[') + std::string(600, ']') + "}";
  struct Case {
    std::string value;  // of HTTPTimeout, or of Account for an object
    std::string error;
  };
  // The numbers fail at two stages. 1e400 and 309 nines exceed the range of a double, whereas 1
  // followed by 308 zeros fits a double and then fails as an int64, hence the other wording. A
  // long run of digits is cut short in the message.
  const Case cases[] = {
      {"1e400",
       "cannot decode number 1e400 into field SKConfigData.HTTPTimeout: out of the range of a 64-bit real"},
      {std::string(309, '9'),
       "cannot decode number 9999999999999999999999999999999999999999... into field "
       "SKConfigData.HTTPTimeout: out of the range of a 64-bit real"},
      {"1" + std::string(308, '0'),
       "cannot decode number 1e+308 into field SKConfigData.HTTPTimeout of type int64"},
      {"\"soon\"", "cannot decode JSON string into field SKConfigData.HTTPTimeout of type int64"},
      {nested, "cannot decode JSON object into field SKConfigData.Account: nesting deeper than 512 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::filesystem::remove_all(dir_.Path(".skyloft"));
    // The nested value is the one that starts with a brace, so it goes to Account and the plain
    // values go to HTTPTimeout.
    std::string key = c.value[0] == '{' ? "Account" : "HTTPTimeout";
    const std::string file = R"({"IAMToken": "bearer old", "Region": "r", ")" + key + "\": " + c.value + "}";
    // The mode differs from the 0600 of a newly made file, so a file created afresh would show up
    // in the mode check below.
    support::WriteFile(skPath(), file, 0644);
    auto repo = Repo();
    // One bad field does not cost the others: the token is still decoded.
    EXPECT_EQ(repo->IAMToken(), "bearer old");
    repo->SetIAMToken("bearer new");
    repo->SetTrace("true");
    EXPECT_EQ(repo->IAMToken(), "bearer new");  // in memory only
    EXPECT_EQ(skFile(), file);
    if (support::HasPermissionBits()) {
      EXPECT_EQ(support::FileMode(skPath()), 0644);
    }
    EXPECT_FALSE(support::ReadFile(skPath() + ".bak"));
    std::vector<std::string> seen = errors();
    // Each case adds three reports and errors() is not cleared in between, so the total after the
    // second case is 3 * 2 = 6. The pointer difference gives the index of the case.
    ASSERT_EQ(seen.size(), 3u * (&c - cases + 1));
    EXPECT_EQ(seen.back(), skPath() + ": " + c.error);
    // Compares the first of this case's three reports with the last, so the load error is repeated
    // unchanged.
    EXPECT_EQ(seen[seen.size() - 3], seen.back());
  }
}

TEST_F(SkConfigTest, PluginRepositoriesByNameInAnyLetterCase) {
  auto repo = Repo();
  // The lookup ignores letter case but returns the entry with its stored spelling.
  auto [found, ok] = repo->PluginRepo("skyloft");
  EXPECT_TRUE(ok);
  EXPECT_EQ(found.Name, "Skyloft");
  EXPECT_FALSE(repo->PluginRepo("other").second);

  repo->SetPluginRepo({"Other", "https://o"});
  repo->SetPluginRepo({"Other", "https://o2"});  // no test for an existing name
  repo->UnSetPluginRepo("SKYLOFT");
  // Both entries named Other remain, in the order they were added, so the first still has the
  // older URL.
  ASSERT_EQ(repo->PluginRepos().size(), 2u);
  EXPECT_EQ(repo->PluginRepos()[0].URL, "https://o");

  // Removing nothing still rewrites the file.
  support::WriteFile(skPath(), "changed by someone else");
  repo->UnSetPluginRepo("missing");
  // The file held text that is not JSON just before, so two entries can be read back only if the
  // call wrote the list from memory.
  EXPECT_EQ(Repo()->PluginRepos().size(), 2u);

  // Two entries carry this name, hence two calls before the list is expected to be empty.
  repo->UnSetPluginRepo("other");
  repo->UnSetPluginRepo("other");
  EXPECT_TRUE(repo->PluginRepos().empty());
  // An emptied list is stored as [], unlike the null written when the key was absent on load.
  EXPECT_EQ(nlohmann::json::parse(skFile())["PluginRepos"], nlohmann::json::array());
}

TEST_F(SkConfigTest, ClearAPICacheKeepsTheRegionType) {
  auto repo = createSkyloftConfigFromPersistor(NewDiskPersistor(skPath()), nullptr);
  repo->SetRegion({"arkwell:ys1:eu-de", "eu-de", "public"});
  repo->SetConsoleEndpoint("https://console");
  repo->SetIAMEndpoint("https://iam");
  EXPECT_EQ(repo->CloudName(), "staging");
  // Clears the region's identifier and name and both endpoints. CloudName() turns empty as a
  // result, since it is worked out from the identifier, while the type set above stays.
  repo->ClearAPICache();
  EXPECT_EQ(repo->CloudType(), "public");
  EXPECT_EQ(repo->CloudName(), "");
  EXPECT_EQ(repo->Region().Name, "");
  EXPECT_EQ(repo->ConsoleEndpoint(), "");
  EXPECT_EQ(repo->IAMEndpoint(), "");
}

TEST(CloudName, FromTheRegionIdentifier) {
  struct Case {
    std::string regionID, want;
  };
  // The identifier must have exactly three parts between colons. After arkwell, yp gives skyloft,
  // a middle part beginning with ys gives staging, and others give nothing; the match is
  // case-sensitive, so YP fails. With a different first part, that part itself is the name, as in
  // other:yp:us-south.
  const Case cases[] = {
      {"arkwell:yp:us-south", "skyloft"},
      {"arkwell:ys1:eu-de", "staging"},
      {"arkwell:ys:x", "staging"},
      {"arkwell:yq:us-south", ""},
      {"arkwell:YP:us-south", ""},
      {"other:yp:us-south", "other"},
      {"::", ""},
      {"arkwell:yp", ""},
      {"arkwell:yp:a:b", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cloudName(c.regionID), c.want) << c.regionID;
}

}  // namespace
}  // namespace sdk::skyloft::configuration::core_config
