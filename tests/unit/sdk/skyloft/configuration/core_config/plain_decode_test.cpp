// The configuration records decode most files from the tokens, without a
// parsed document, and build their key map from the text when first used.
// Whatever a file holds, that must give what the document way gives: the
// same error, the same record, the same key map and the same bytes written.
#include "sdk/common/error.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/json/token_fields.h"
#include "sdk/skyloft/configuration/core_config/cf_config_data.h"
#include "sdk/skyloft/configuration/core_config/sk_config_data.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sdk::skyloft::configuration::core_config {
namespace {

// Members of either file, good and bad: wrong kinds, out of range, letter
// case, nulls, escapes and what the token way leaves to the document.
const std::vector<std::string> kMembers = {
    R"("ConfigVersion": 3)",
    R"("ConfigVersion": 3)",
    R"("ConfigVersion": 3)",
    R"("configversion": 3)",
    R"("ConfigVersion": 2)",
    R"("ConfigVersion": null)",
    R"("ConfigVersion": "3")",
    R"("ConfigVersion": 3.0)",
    R"("Target": "https://api.example.com")",
    R"("target": "https://lower")",
    R"("TARGET": "https://upper")",
    R"("Target": null)",
    R"("Target": 5)",
    R"("Target": "caf\u00e9 \ud83d\ude00 \n\"q\"")",
    R"("Target": "lone \ud800")",
    "\"Target\": \"bad \xff byte\"",
    R"("AccessToken": "bearer secret")",
    R"("AsyncTimeout": 30)",
    R"("AsyncTimeout": -0)",
    R"("AsyncTimeout": -1)",
    R"("AsyncTimeout": 123456789012345678)",
    R"("AsyncTimeout": 1234567890123456789)",
    R"("AsyncTimeout": 18446744073709551616)",
    R"("AsyncTimeout": 9999999999999999999)",
    R"("HTTPTimeout": 9223372036854775808)",
    R"("HTTPTimeout": 30)",
    R"("HTTPTimeout": -123456789012345678)",
    R"("HTTPTimeout": 1e3)",
    R"("HTTPTimeout": true)",
    R"("SSLDisabled": true)",
    R"("SSLDisabled": 1)",
    R"("UsageStatsDisabled": false)",
    R"("OrganizationFields": {"GUID": "o", "Name": "org", "QuotaDefinition": {"total_routes": 7, "guid": "q"}})",
    R"("OrganizationFields": {"QuotaDefinition": {"total_routes": 2147483648}})",
    R"("OrganizationFields": {"guid": "lower", "GUID": "exact", "Guid": "mixed"})",
    R"("OrganizationFields": [1])",
    R"("OrganizationFields": null)",
    R"("SpaceFields": {"AllowSSH": true, "Name": "dev"})",
    R"("SpaceFields": {"AllowSSH": "yes"})",
    R"("Account": {"GUID": "g", "Name": "n", "Owner": "o"})",
    R"("Account": {"GUID": "g", "GUID": "again"})",
    R"("ResourceGroup": {"Default": true, "State": "ACTIVE"})",
    R"("ResourceGroup": "rg")",
    R"("PluginRepos": [{"Name": "Skyloft", "URL": "https://p"}, null, {"name": "two"}])",
    R"("PluginRepos": [])",
    R"("PluginRepos": null)",
    R"("PluginRepos": [{"Name": 1}])",
    R"("PluginRepos": {"Name": "x"})",
    R"("Locale": "de_DE")",
    R"("Unknown": [1, -2, "x", null, true, {"a": {"b": []}}])",
    R"("Unknown": 2.5)",
    R"("Unknown": 99999999999999999999999)",
    R"("Unknown": 1e400)",
    R"("Zebra": {"z": 1, "a": 2}, "Alpha": "first")",
};

std::vector<std::string> Files() {
  std::mt19937 rng(20270102);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  std::vector<std::string> out = {
      "", "null", "[]", "{}", "3", "{} {}", "\xEF\xBB\xBF{\"ConfigVersion\": 3, \"Target\": \"t\"}",
      std::string("{\"ConfigVersion\": 3, \"Target\": \"t\"}\0 junk", 39),
      std::string("{\"ConfigVersion\": 3, \"Target\": \"a\0b\"}", 37),
      "{\"ConfigVersion\": 3, \"Target\": \"t\"", "{\"ConfigVersion\": 3,}",
      // No exact key: the first in byte order wins, not the first written.
      R"({"ConfigVersion": 3, "target": "lower", "TARGET": "upper", "tarGet": "mixed"})",
      "{\"ConfigVersion\": 3, \"Unknown\": " + std::string(70, '[') + std::string(70, ']') + "}",
      "{\"ConfigVersion\": 3, \"Unknown\": " + std::string(600, '[') + std::string(600, ']') + "}",
  };
  for (int i = 0; i < 3000; ++i) {
    std::string s = "{";
    for (size_t n = pick(9); n > 0; --n) {
      if (s.size() > 1) s += pick(2) ? ", " : ",\n  ";
      s += kMembers[pick(kMembers.size())];
    }
    s += "}";
    // Now and then a byte changed, removed or added.
    if (pick(6) == 0) {
      size_t at = pick(s.size());
      switch (pick(3)) {
        case 0:
          s[at] = static_cast<char>(pick(256));
          break;
        case 1:
          s.erase(at, 1);
          break;
        default:
          s.insert(at, 1, "{}[]\",:0-\\ "[pick(11)]);
      }
    }
    out.push_back(s);
  }
  return out;
}

std::string Outcome(const common::Error& err) {
  if (!err) return "ok";
  return std::string(common::As<RecordValueError>(err) ? "value error: " : "error: ") + err->Error();
}

std::string Written(common::Result<std::string> bytes) {
  return bytes ? *bytes : "error: " + common::ErrorText(bytes.error());
}

// Everything a reader of the record sees, and what it writes: the key map as
// read, then after one key changed.
template <typename Record>
std::string Observed(Record& record, const common::Error& err) {
  std::string out = Outcome(err) + "\nrecord: " + Written(record.Marshal());
  out += "\nkey map empty: " + std::to_string(record.raw.Empty());
  Record copy = record;
  out += "\nkey map: " + Written(record.raw.Marshal());
  copy.raw.SetString("Locale", "fr_FR");
  out += "\nchanged: " + Written(copy.raw.Marshal());
  return out;
}

// A record that is not empty before the read: a missing key keeps its value.
template <typename Record>
Record Preset() {
  Record r;
  r.Locale = "en_US";
  r.Trace = "true";
  r.PluginRepos = std::vector<models::PluginRepo>{{"old", "https://old"}};
  return r;
}

template <typename Record>
void ExpectSameAsDocument(const std::vector<std::string>& files) {
  int plain = 0;
  int decoded = 0;
  for (const std::string& file : files) {
    common::json::PlainDocument doc;
    if (common::json::ReadPlainDocument(file, doc)) ++plain;
    Record viaTokens = Preset<Record>();
    Record viaDocument = Preset<Record>();
    common::Error tokensErr = viaTokens.Unmarshal(file);
    common::Error documentErr = viaDocument.UnmarshalDocument(file);
    if (!tokensErr) ++decoded;
    ASSERT_EQ(Observed(viaTokens, tokensErr), Observed(viaDocument, documentErr))
        << "file: " << testing::PrintToString(file);
  }
  // The tables must reach the token way often, and its refusals too.
  EXPECT_GT(plain, 500);
  EXPECT_GT(decoded, 500);
  EXPECT_LT(decoded, static_cast<int>(files.size()) - 300);
}

TEST(PlainDecode, CFRecordSameAsThroughTheDocument) { ExpectSameAsDocument<CFConfigData>(Files()); }
TEST(PlainDecode, SKRecordSameAsThroughTheDocument) { ExpectSameAsDocument<SKConfigData>(Files()); }

TEST(PlainDecode, ListItemsChargedOnceToTheBudget) {
  const std::string file =
      R"({"ConfigVersion": 3, "PluginRepos": [{"Name": "a"}, {"Name": "b"}, {"Name": "c"}], "Target": "t"})";
  for (std::size_t most : {2, 3, 5}) {
    common::json::RecordBudget tokensBudget(most);
    CFConfigData viaTokens;
    std::string tokens = Outcome(viaTokens.Unmarshal(file));
    tokens += " left " + std::to_string(common::json::RecordBudget::Charge(2) == nullptr);
    common::json::RecordBudget documentBudget(most);
    CFConfigData viaDocument;
    std::string document = Outcome(viaDocument.UnmarshalDocument(file));
    document += " left " + std::to_string(common::json::RecordBudget::Charge(2) == nullptr);
    EXPECT_EQ(tokens, document) << most;
  }
}

}  // namespace
}  // namespace sdk::skyloft::configuration::core_config
