// Random and hostile bytes through every decoder of a configuration file,
// with a fixed seed so that a failure can be replayed. Run it under the
// sanitizers too: a crash or an escaping exception is the fault it looks for.
#include "sdk/common/json/decode.h"
#include "sdk/plugin/plugin_config_store.h"
#include "sdk/skyloft/configuration/core_config/cf_config_data.h"
#include "sdk/skyloft/configuration/core_config/key_map.h"
#include "sdk/skyloft/configuration/core_config/sk_config_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

namespace sdk::skyloft::configuration {
namespace {

const std::string kSample = R"({
  "ConfigVersion": 3, "ConsoleEndpoint": "https://c", "Region": "r", "IAMToken": "bearer t",
  "Account": {"GUID": "g", "Name": "n", "Owner": "o"}, "ResourceGroup": {"Default": true},
  "PluginRepos": [{"Name": "Skyloft", "URL": "https://p"}], "HTTPTimeout": 30,
  "OrganizationFields": {"GUID": "o", "QuotaDefinition": {"memory_limit": 1024, "guid": "q"}},
  "SpaceFields": {"AllowSSH": true}, "AsyncTimeout": 5, "Unknown": [1, 2.5, null, "x"]
})";

const std::vector<std::string> kSnippets = {"\xff",
                                            "\xe2\x82",
                                            "\\ud800",
                                            "\\udc00\\u0041",
                                            "1e400",
                                            "-1e400",
                                            "123456789012345678901234567890",
                                            "-0.0",
                                            "[[[[",
                                            "}}",
                                            "\"",
                                            "\\",
                                            "null",
                                            std::string(700, '['),
                                            "1e-400"};

// Inputs: random bytes drawn mostly from JSON's own characters, mutations of
// a real file, deep nesting around the depth limit, and numbers out of range.
std::vector<std::string> Inputs() {
  std::mt19937 rng(20240611);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const std::string alphabet = "{}[]\":,0123456789.eE+-tfnul\\ \n";
  std::vector<std::string> out;
  for (int i = 0; i < 1500; ++i) {
    std::string s;
    size_t len = pick(120);
    for (size_t k = 0; k < len; ++k) {
      s.push_back(pick(4) == 0 ? static_cast<char>(pick(256)) : alphabet[pick(alphabet.size())]);
    }
    out.push_back(s);
  }
  for (int i = 0; i < 1500; ++i) {
    std::string s = kSample;
    for (size_t edits = 1 + pick(3); edits > 0; --edits) {
      size_t at = pick(s.size());
      switch (pick(3)) {
        case 0:
          s[at] = static_cast<char>(pick(256));
          break;
        case 1:
          s.erase(at, 1 + pick(8));
          break;
        default:
          s.insert(at, kSnippets[pick(kSnippets.size())]);
      }
    }
    out.push_back(s);
  }
  for (int d : {common::json::kMaxDepth - 1, common::json::kMaxDepth, common::json::kMaxDepth + 1, 100000}) {
    const auto depth = static_cast<size_t>(d);
    for (std::string key : {"Account", "PluginRepos", "Unknown"}) {
      out.push_back("{\"" + key + "\":" + std::string(depth, '[') + std::string(depth, ']') + "}");
      std::string objects;
      for (size_t level = 0; level < depth; ++level) objects += "{\"a\":";
      out.push_back("{\"" + key + "\":" + objects + "1" + std::string(depth, '}') + "}");
    }
  }
  for (std::string number : {"1e400", "-1e400", "1e308", "18446744073709551616", "-9223372036854775809",
                             "99999999999999999999999", "4.9e-324", "1e-400"}) {
    for (std::string key : {"HTTPTimeout", "AsyncTimeout", "ConfigVersion", "Unknown"}) {
      out.push_back("{\"" + key + "\": " + number + "}");
    }
  }
  return out;
}

// What a decoder that read the input writes back must itself be readable: a
// record's own form by the plain reader, a key map or the settings (which
// give back values beyond that reader's limits as they were) by the keeping
// one.
void ExpectReadable(const common::Result<std::string>& written, const std::string& input,
                    bool keeping = false) {
  ASSERT_TRUE(written) << common::ErrorText(written.error());
  auto read = keeping ? common::json::ParseKeeping(*written) : common::json::Parse(*written);
  EXPECT_TRUE(read) << "input: " << testing::PrintToString(input);
}

// Hands the input to the settings store as its file.
class BytesPersistor : public Persistor {
 public:
  explicit BytesPersistor(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Exists() override { return true; }
  common::Error Load(DataInterface& data) override {
    if (data.Unmarshal(bytes_)) return Save(data);
    return nullptr;
  }
  common::Error Read(DataInterface& data) override { return data.Unmarshal(bytes_); }
  common::Error Save(DataInterface& data) override {
    written = data.Marshal();
    return written ? nullptr : written.error();
  }
  common::Result<std::string> written;

 private:
  std::string bytes_;
};

TEST(ConfigDecoders, HostileInputsNeitherCrashNorWriteUnreadableFiles) {
  int decoded = 0;
  for (const std::string& input : Inputs()) {
    core_config::SKConfigData sk;
    if (!sk.Unmarshal(input)) {
      ++decoded;
      // A file this process wrote reads back to the same record.
      core_config::SKConfigData again;
      common::Result<std::string> first = sk.Marshal();
      ASSERT_TRUE(first);
      ASSERT_EQ(again.Unmarshal(*first), nullptr) << *first;
      EXPECT_EQ(again.Marshal().value_or(""), *first);
    }
    ExpectReadable(sk.Marshal(), input);
    ExpectReadable(sk.raw.Marshal(), input, true);

    core_config::CFConfigData cf;
    [[maybe_unused]] common::Error cfErr = cf.Unmarshal(input);
    ExpectReadable(cf.Marshal(), input);
    ExpectReadable(cf.raw.Marshal(), input, true);

    auto persistor = std::make_shared<BytesPersistor>(input);
    auto store = plugin::NewPluginConfig(persistor);
    ASSERT_EQ(store->Set("k", 1), nullptr);
    ExpectReadable(persistor->written, input, true);
  }
  // The mutations of a real file must not all fail, or the round trip above
  // checks nothing.
  EXPECT_GT(decoded, 100);
}

}  // namespace
}  // namespace sdk::skyloft::configuration
