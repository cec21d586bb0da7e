/*
 * Tests the plug-in settings store from its typed getters down to the bytes on disk. Some tests
 * give it a path in a temporary folder and compare the file's exact text; others give it a fake
 * persistor that counts saves and fails on demand. In both cases the store loads at its first use,
 * answers from memory after that, and writes all settings out at each change. Conversion results
 * are rendered as text, so a single table can hold the cases of every getter.
 */
#include "sdk/plugin/plugin_config_store.h"

#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/skyloft/configuration/disk_persistor.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <thread>

namespace sdk::plugin {
namespace {
using nlohmann::json;
using Outcome = std::pair<std::string, common::Error>;

// Results rendered as text, so that one table covers every getter.
std::string Show(bool v) { return v ? "true" : "false"; }
std::string Show(std::int64_t v) { return std::to_string(v); }
std::string Show(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Inf" : "+Inf";
  std::ostringstream s;
  s << v;
  return s.str();
}
std::string Show(const std::string& v) { return v; }
std::string Show(const json& v) { return v.dump(); }
template <typename T>
std::string Show(const std::vector<T>& v) {
  std::string out = "[";
  // The separator goes before each element but the first, and a null element of a string list
  // shows as nothing: "[a,1,true,]".
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + Show(v[i]);
  return out + "]";
}
std::string Show(const std::map<std::string, std::string>& m) {
  std::string out = "{";
  // A size above 1 means that something already follows the brace, so a comma is due.
  for (const auto& [k, v] : m) out += (out.size() > 1 ? "," : "") + k + ":" + v;
  return out + "}";
}
// A failed getter shows no value.
template <typename T>
Outcome Shown(const common::Result<T>& r) {
  // The value is dropped on failure, so a case that expects an error leaves its wanted text empty.
  if (!r) return {"", r.error()};
  return {Show(*r), nullptr};
}

// Many numbers are stored as JSON strings on purpose: they exercise the getters' own text parsing,
// which takes prefixes, signs and spellings that JSON numbers do not allow.
const char* kSettings = R"({
  "null": null, "str": "text", "num3": 3, "num15": 1.5, "big": 1e21, "tiny": 1e-7, "huge": 12345678901234567890, "t": true, "f": false,
  "yes": "yes", "one": "1", "T": "T", "FALSE": "FALSE",
  "hex": "0x10", "HEX": "0X1f", "oct": "017", "neg": "-42", "plus": "+7", "bad08": "08", "f29": 2.9, "fm29": -2.9,
  "over": "9223372036854775808", "min": "-9223372036854775808", "float_text": "1.5e3", "ninf": "-Infinity",
  "nan": "NaN", "fover": "1e400", "funder": "1e-400", "dot": ".5", "trail": "5.", "ebad": "1e", "hexfloat": "0x1p-2",
  "list_s": ["a", 1, true, null], "list_i": [1, "0x10", 2.9], "list_null": [1, null], "list_f": [1.5, "2.5"],
  "list_obj": [{}], "obj": {"a": "x", "b": 2, "c": null}, "obj_list": {"a": [1]}
})";

class PluginConfigTest : public ::testing::Test {
 protected:
  // The umask belongs to the whole process, so the old one is kept and put back. Under 022 a file
  // created with mode 0666 would end up as 0644, which lets the mode checks tell a deliberate 0600
  // from a default.
  void SetUp() override { oldMask_ = ::umask(022); }
  void TearDown() override { ::umask(oldMask_); }
  // Two folders below the temporary one, neither of which exists at the start.
  std::string path() const { return dir_.Path("plugins/offerkeep/config.json"); }

  support::TempDir dir_;
  mode_t oldMask_ = 0;
};

TEST_F(PluginConfigTest, GettersConvertStoredValues) {
  support::WriteFile(path(), kSettings);
  pluginConfig store(skyloft::configuration::NewDiskPersistor(path()));
  // Each entry binds a getter to the same store and renders its result. The defaults "dflt", true,
  // 9 and 2.5 differ from what the plain getters give for a missing key, so a mix-up of the two
  // would show.
  const std::map<std::string, std::function<Outcome(const std::string&)>> getters = {
      {"GetString", [&](const std::string& k) { return Shown(store.GetString(k)); }},
      {"GetStringWithDefault",
       [&](const std::string& k) { return Shown(store.GetStringWithDefault(k, "dflt")); }},
      {"GetBool", [&](const std::string& k) { return Shown(store.GetBool(k)); }},
      {"GetBoolWithDefault", [&](const std::string& k) { return Shown(store.GetBoolWithDefault(k, true)); }},
      {"GetInt", [&](const std::string& k) { return Shown(store.GetInt(k)); }},
      {"GetIntWithDefault", [&](const std::string& k) { return Shown(store.GetIntWithDefault(k, 9)); }},
      {"GetFloat", [&](const std::string& k) { return Shown(store.GetFloat(k)); }},
      {"GetFloatWithDefault", [&](const std::string& k) { return Shown(store.GetFloatWithDefault(k, 2.5)); }},
      {"GetStringSlice", [&](const std::string& k) { return Shown(store.GetStringSlice(k)); }},
      {"GetIntSlice", [&](const std::string& k) { return Shown(store.GetIntSlice(k)); }},
      {"GetFloatSlice", [&](const std::string& k) { return Shown(store.GetFloatSlice(k)); }},
      {"GetSlice", [&](const std::string& k) { return Shown(store.GetSlice(k)); }},
      {"GetStringMap", [&](const std::string& k) { return Shown(store.GetStringMap(k)); }},
      {"GetStringMapString", [&](const std::string& k) { return Shown(store.GetStringMapString(k)); }},
  };
  // An empty errLabel means the getter must succeed. Otherwise errLabel is the type asked for and
  // errKind the JSON kind that was found.
  struct Case {
    std::string getter, key, want;
    std::string errLabel = "", errKind = "";  // a type error when set
  };
  // Null counts as missing, so it yields the default, while a value of the wrong type is an error
  // even with a default. Numbers are read as doubles: "huge" keeps 17 digits and is padded with
  // zeros. Integer text follows its prefix: "017" is 1*8+7 = 15, and "08" fails because 8 is no
  // octal digit. "over" is 2^63, one above the largest 64-bit integer. A list with one bad element
  // is reported as "array", not by the element's kind.
  const Case cases[] = {
      {"GetString", "missing", ""},
      {"GetString", "null", ""},
      {"GetStringWithDefault", "null", "dflt"},
      {"GetStringWithDefault", "str", "text"},
      {"GetString", "num3", "3"},
      {"GetString", "num15", "1.5"},
      {"GetString", "big", "1000000000000000000000"},
      {"GetString", "tiny", "0.0000001"},
      {"GetString", "huge", "12345678901234567000"},
      {"GetString", "t", "true"},
      {"GetString", "list_s", "", "string", "array"},
      {"GetStringWithDefault", "obj", "", "string", "object"},

      {"GetBool", "missing", "false"},
      {"GetBoolWithDefault", "missing", "true"},
      {"GetBool", "t", "true"},
      {"GetBoolWithDefault", "f", "false"},
      {"GetBool", "one", "true"},
      {"GetBool", "T", "true"},
      {"GetBoolWithDefault", "FALSE", "false"},
      {"GetBool", "yes", "", "bool", "string"},
      {"GetBoolWithDefault", "yes", "", "bool", "string"},
      {"GetBool", "num3", "", "bool", "number"},

      {"GetInt", "missing", "0"},
      {"GetIntWithDefault", "null", "9"},
      {"GetInt", "num3", "3"},
      {"GetInt", "f29", "2"},
      {"GetInt", "fm29", "-2"},
      {"GetInt", "hex", "16"},
      {"GetInt", "HEX", "31"},
      {"GetInt", "oct", "15"},
      {"GetInt", "neg", "-42"},
      {"GetInt", "plus", "7"},
      {"GetInt", "min", "-9223372036854775808"},
      {"GetInt", "bad08", "", "int", "string"},
      {"GetInt", "over", "", "int", "string"},
      {"GetInt", "float_text", "", "int", "string"},
      {"GetIntWithDefault", "t", "", "int", "bool"},

      {"GetFloat", "missing", "0"},
      {"GetFloatWithDefault", "missing", "2.5"},
      {"GetFloat", "num15", "1.5"},
      {"GetFloat", "float_text", "1500"},
      {"GetFloat", "ninf", "-Inf"},
      {"GetFloat", "nan", "NaN"},
      {"GetFloat", "funder", "0"},
      {"GetFloat", "dot", "0.5"},
      {"GetFloat", "trail", "5"},
      {"GetFloat", "fover", "", "float", "string"},
      {"GetFloat", "ebad", "", "float", "string"},
      {"GetFloat", "hexfloat", "", "float", "string"},
      {"GetFloatWithDefault", "t", "", "float", "bool"},

      {"GetStringSlice", "missing", "[]"},
      {"GetStringSlice", "list_s", "[a,1,true,]"},
      {"GetStringSlice", "obj", "", "string list", "object"},
      {"GetStringSlice", "list_obj", "", "string list", "array"},
      {"GetIntSlice", "list_i", "[1,16,2]"},
      {"GetIntSlice", "list_null", "", "int list", "array"},
      {"GetFloatSlice", "list_f", "[1.5,2.5]"},
      {"GetFloatSlice", "list_s", "", "float list", "array"},
      {"GetSlice", "list_obj", "[{}]"},
      {"GetSlice", "str", "", "list", "string"},

      {"GetStringMap", "missing", "{}"},
      {"GetStringMap", "obj", R"({"a":"x","b":2.0,"c":null})"},
      {"GetStringMap", "str", "", "map", "string"},
      {"GetStringMapString", "obj", "{a:x,b:2,c:}"},
      {"GetStringMapString", "obj_list", "", "string map", "object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.getter + "(" + c.key + ")");
    // at() throws on an unknown name, so a misspelled getter in the table fails the test instead
    // of being skipped.
    auto [got, err] = getters.at(c.getter)(c.key);
    EXPECT_EQ(got, c.want);
    if (c.errLabel.empty()) {
      EXPECT_EQ(err, nullptr) << common::ErrorText(err);
    } else {
      // Has to be an ASSERT: the next line dereferences err, which would be null had the getter
      // succeeded.
      ASSERT_NE(common::As<PluginConfigTypeError>(err), nullptr);
      EXPECT_EQ(err->Error(), "plugin config: invalid type of value for key '" + c.key + "', expected type " +
                                  c.errLabel + ", but got " + c.errKind);
    }
  }

  // Besides its message the error carries its parts. Value() gives the stored setting as it was
  // before any conversion.
  auto err = common::As<PluginConfigTypeError>(store.GetBool("yes").error());
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Key(), "yes");
  EXPECT_EQ(err->ExpectedType(), "bool");
  EXPECT_EQ(err->Value(), "yes");

  EXPECT_EQ(store.Get("num3"), 3.0);
  EXPECT_TRUE(store.Get("missing").is_null());
  EXPECT_EQ(store.GetWithDefault("null", "d"), "d");
  EXPECT_EQ(store.GetWithDefault("str", "d"), "text");
  // A stored null does not count as existing, in line with the getters that treat it as missing. A
  // stored false does exist.
  EXPECT_FALSE(store.Exists("null"));
  EXPECT_FALSE(store.Exists("missing"));
  EXPECT_TRUE(store.Exists("f"));
}

TEST_F(PluginConfigTest, FirstUseCreatesDirectoryAndFile) {
  auto store = NewPluginConfig(path());
  EXPECT_FALSE(
      common::file_helpers::FileExists(dir_.Path("plugins")));  // nothing happens before the first use
  // This first read does the work: it creates the folders and an empty settings file, then answers
  // with the empty string for the missing key.
  EXPECT_EQ(store->GetString("ConsoleApiEndpoint"), std::string());
  EXPECT_EQ(support::ReadFile(path()), "{}");
  EXPECT_EQ(support::FileMode(dir_.Path("plugins/offerkeep")), 0700);
  EXPECT_EQ(support::FileMode(path()), 0600);
}

TEST_F(PluginConfigTest, UndecodableFilesAreReplacedAtFirstUse) {
  // Being valid JSON is not enough. A list, a null or a text at the top level is replaced just
  // like broken or empty input, since only an object can hold settings.
  for (const std::string content : {"{not json", "[1, 2]", "null", "\"text\"", ""}) {
    SCOPED_TRACE(content);
    support::WriteFile(path(), content);
    auto store = NewPluginConfig(path());
    // The query is needed although its answer is plain: it is the first use, which loads the file
    // and replaces it.
    EXPECT_FALSE(store->Exists("anything"));
    EXPECT_EQ(support::ReadFile(path()), "{}");
  }
}

TEST_F(PluginConfigTest, ChangesRewriteTheWholeFileWithSortedKeys) {
  auto store = NewPluginConfig(path());
  ASSERT_EQ(store->Set("ConsoleApiSkipSSLValidation", true), nullptr);
  EXPECT_EQ(store->GetBool("ConsoleApiSkipSSLValidation").value(), true);
  ASSERT_EQ(store->Set("b", "<&>"), nullptr);
  // Covers the number formats: 0.1 + 0.2 needs all 17 digits to read back as the same double, and
  // 1e21 and 1e-7 are written with an exponent.
  ASSERT_EQ(store->Set("a", json::array({100, 0.1 + 0.2, 1e21, 1e-7, 123456789012})), nullptr);
  ASSERT_EQ(store->Set("ConsoleApiEndpoint", "https://console.example.test"), nullptr);
  ASSERT_EQ(store->Set("nested", json{{"z", nullptr}, {"m", json::object()}}), nullptr);
  EXPECT_EQ(support::ReadFile(path()), R"({
  "ConsoleApiEndpoint": "https://console.example.test",
  "ConsoleApiSkipSSLValidation": true,
  "a": [
    100,
    0.30000000000000004,
    1e+21,
    1e-7,
    123456789012
  ],
  "b": "\u003c\u0026\u003e",
  "nested": {
    "m": {},
    "z": null
  }
})");

  // Erase rewrites the file even when the key is not there.
  support::WriteFile(path(), "changed by another process");
  // The store does not read the file again before it writes. All five settings come back from
  // memory and the foreign text is lost.
  EXPECT_EQ(store->Erase("not-there"), nullptr);
  EXPECT_EQ(json::parse(*support::ReadFile(path())).size(), 5u);
  ASSERT_EQ(store->Erase("nested"), nullptr);
  ASSERT_EQ(store->Erase("a"), nullptr);
  EXPECT_FALSE(store->Exists("a"));

  // A new store reads what the old one wrote.
  auto again = NewPluginConfig(path());
  // The escapes are only a matter of the file: "<&>" reads back as it was set.
  EXPECT_EQ(again->GetString("ConsoleApiEndpoint").value(), "https://console.example.test");
  EXPECT_EQ(again->GetString("b").value(), "<&>");
  EXPECT_FALSE(again->Exists("nested"));
}

// A persistor whose Load and Save fail on demand.
class FakePersistor : public skyloft::configuration::Persistor {
 public:
  // While null, the calls succeed. Tests set them before the store first needs the persistor.
  common::Error loadError, saveError;
  bool Exists() override { return true; }
  common::Error Load(skyloft::configuration::DataInterface& data) override {
    // Every load gives the same one setting, whatever was saved before. So "kept" in a saved text
    // shows that the store loaded first and merged its changes into that.
    return loadError ? loadError : data.Unmarshal(R"({"kept": "yes"})");
  }
  common::Error Read(skyloft::configuration::DataInterface& data) override { return Load(data); }
  common::Error Save(skyloft::configuration::DataInterface& data) override {
    // Returns before the counter, so a save refused on demand is not counted and leaves the saved
    // text as it was.
    if (saveError) return saveError;
    ++saves;
    auto bytes = data.Marshal();
    if (!bytes) return bytes.error();
    saved = *bytes;
    return nullptr;
  }
  std::string saved;
  int saves = 0;
};

TEST_F(PluginConfigTest, SeveralKeysChangeInOneWrite) {
  auto persistor = std::make_shared<FakePersistor>();
  auto store = NewPluginConfig(persistor);
  // Both keys must arrive in a single save. Setting them one by one would count two and, for a
  // moment, leave a file with half of the change.
  ASSERT_EQ(store->SetMany(json{{"b", 1}, {"a", "x"}}), nullptr);
  EXPECT_EQ(persistor->saves, 1);
  EXPECT_EQ(persistor->saved, "{\n  \"a\": \"x\",\n  \"b\": 1,\n  \"kept\": \"yes\"\n}");
  // The key that is not there is passed over without an error and does not stop the other two from
  // going.
  ASSERT_EQ(store->EraseMany({"a", "kept", "missing"}), nullptr);
  EXPECT_EQ(persistor->saves, 2);
  EXPECT_EQ(persistor->saved, "{\n  \"b\": 1\n}");
}

// Settings beyond what the JSON reader holds exactly are neither lost nor
// changed: the file is read as it is, a setting that can be read at all reads
// as a value, and every rewrite gives the others back with their exact text.
TEST_F(PluginConfigTest, SettingsBeyondTheReadersLimitsKeepTheirText) {
  // 50000 nested lists, 100000 characters in all, far deeper than the reader goes.
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  // Thirty digits do not fit a 64-bit integer, and a double keeps only about 17 of them.
  const std::string big = "123456789012345678901234567890";
  const std::string file =
      R"({"ConsoleApiEndpoint": "x", "big": )" + big + R"(, "deep": )" + deep + R"(, "huge": -1e400})";
  support::WriteFile(path(), file);
  auto store = NewPluginConfig(path());
  EXPECT_EQ(store->GetString("ConsoleApiEndpoint").value(), "x");
  EXPECT_DOUBLE_EQ(store->GetFloat("big").value(), 1.2345678901234568e29);
  // Both settings exist although neither has a usable value: one is a list, the other lies beyond
  // the range of a double. Only the conversion fails, not the loading of the file.
  for (const char* key : {"deep", "huge"}) {
    EXPECT_TRUE(store->Exists(key));
    EXPECT_FALSE(store->GetFloat(key).has_value());
  }
  EXPECT_EQ(common::ErrorText(store->GetString("huge").error()),
            "plugin config: invalid type of value for key 'huge', expected type string, but got number");
  // Compared as booleans: a failure should not print the 100 KB file.
  EXPECT_TRUE(support::ReadFile(path()) == file);

  // Forces a rewrite. The new key is sorted in among the old ones, while the long number, the deep
  // list and -1e400 must come out character for character as they went in.
  ASSERT_EQ(store->Set("a", "b"), nullptr);
  EXPECT_TRUE(support::ReadFile(path()) ==
              "{\n  \"ConsoleApiEndpoint\": \"x\",\n  \"a\": \"b\",\n  \"big\": " + big +
                  ",\n  \"deep\": " + deep + ",\n  \"huge\": -1e400\n}");
  // The file could be read, so no copy of it is set aside.
  EXPECT_FALSE(support::ReadFile(path() + ".bak"));
}

// A setting that re-indenting would make many times larger (nesting within
// the reader's limits) is written back as its text, and still reads as its value.
TEST_F(PluginConfigTest, RewritesKeepSettingsAboutAsLargeAsTheyCame) {
  std::string nested = "[";
  // Each of the 140 elements is 1000 characters long, about 140 KB together. Indented by two
  // spaces a level, one element would need some 4 * (1 + ... + 500), or about 500 KB, and the
  // whole about 70 MB.
  for (int i = 0; i < 140; ++i) nested += (i ? "," : "") + std::string(500, '[') + std::string(500, ']');
  nested += "]";
  const std::string file = R"({"ConsoleApiEndpoint": "x", "nested": )" + nested + "}";
  support::WriteFile(path(), file);
  auto store = NewPluginConfig(path());
  ASSERT_EQ(store->Set("ConsoleApiSkipSSLValidation", true), nullptr);
  EXPECT_TRUE(
      support::ReadFile(path()) ==
      "{\n  \"ConsoleApiEndpoint\": \"x\",\n  \"ConsoleApiSkipSSLValidation\": true,\n  \"nested\": " +
          nested + "\n}");
  // Keeping the text must not cost the value: a fresh store still parses the setting into a list
  // of 140 elements.
  auto again = NewPluginConfig(path());
  EXPECT_EQ(again->Get("nested").size(), 140u);
  EXPECT_TRUE(again->GetBool("ConsoleApiSkipSSLValidation").value());
}

TEST_F(PluginConfigTest, FailedSaveIsReportedAndTheChangeStays) {
  auto persistor = std::make_shared<FakePersistor>();
  persistor->saveError = common::NewError("no space left on device");
  auto store = NewPluginConfig(persistor);
  // The change is made in memory before the save is tried, and a failed save does not undo it. The
  // caller gets the error, yet later reads see the new value, and the erase below behaves the same
  // way.
  common::Error err = store->Set("ConsoleApiEndpoint", "https://c");
  EXPECT_EQ(common::ErrorText(err), "Unable to save plugin config: no space left on device");
  EXPECT_EQ(store->GetString("ConsoleApiEndpoint").value(), "https://c");
  EXPECT_EQ(common::ErrorText(store->Erase("kept")), "Unable to save plugin config: no space left on device");
  EXPECT_FALSE(store->Exists("kept"));
}

TEST_F(PluginConfigTest, FailedFirstLoadStopsTheProcess) {
  auto persistor = std::make_shared<FakePersistor>();
  persistor->loadError = common::NewError("open config.json: permission denied");
  // The statement runs in a child process, so the exit does not end the test run. Creating the
  // store does not load; the Get does. The anchored pattern allows the error line alone on
  // standard error, and the exit code must be 1.
  EXPECT_EXIT(NewPluginConfig(persistor)->Get("x"), ::testing::ExitedWithCode(1),
              "^open config.json: permission denied\n$");
}

TEST_F(PluginConfigTest, ConcurrentChangesAreAllKept) {
  auto persistor = std::make_shared<FakePersistor>();
  auto store = NewPluginConfig(persistor);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < 25; ++n) {
        // Each thread has its own keys, such as "k2-7", so none overwrites another's value.
        std::string key = "k" + std::to_string(t) + "-" + std::to_string(n);
        EXPECT_EQ(store->Set(key, n), nullptr);
        // Reads back at once, while other threads are changing the store, and must already see its
        // own value.
        EXPECT_EQ(store->GetInt(key).value(), n);
      }
    });
  }
  for (auto& t : threads) t.join();
  // The last save must hold the changes of all threads: 4 * 25 + 1 = 101. The fake persistor has
  // no lock of its own, so the store has to change its data and save it as one step; otherwise an
  // older copy could be written last.
  EXPECT_EQ(json::parse(persistor->saved).size(), 101u);  // "kept" and the 100 new keys
}

}  // namespace
}  // namespace sdk::plugin
