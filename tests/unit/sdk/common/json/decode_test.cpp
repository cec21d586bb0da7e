#include "sdk/common/json/decode.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sdk::common::json {
namespace {

struct Repo {
  std::string Name, URL;
};

struct Record {
  std::string Name = "keep";
  bool Enabled = false;
  std::int64_t Count = 7;
  int Small = 1;
  double Ratio = 0;
  std::optional<std::vector<std::string>> Tags;
  std::optional<std::vector<Repo>> Repos;
  Repo Main;
};

Error DecodeRepo(const nlohmann::json& v, Repo& r) {
  return RecordDecoder(v, "Repo").Str("Name", r.Name).Str("URL", r.URL).error();
}

Error DecodeRecord(std::string_view text, Record& r) {
  auto parsed = Parse(text);
  if (!parsed) return parsed.error();
  RecordDecoder d(*parsed, "Record");
  d.Str("Name", r.Name)
      .Bool("Enabled", r.Enabled)
      .Int("Count", r.Count)
      .Int("Small", r.Small)
      .Double("Ratio", r.Ratio);
  d.StrList("Tags", r.Tags);
  d.List("Repos", r.Repos, Repo{}, DecodeRepo);
  d.Nested("Main", [&](const nlohmann::json& v) { return DecodeRepo(v, r.Main); });
  return d.error();
}

TEST(RecordDecoder, MatchesKeysWithoutCaseAndExactWins) {
  Record r;
  ASSERT_EQ(DecodeRecord(R"({"name":"lower","ENABLED":true,"count":3,"unknown":{"x":1},
                             "repos":[{"name":"a","url":"u"}],"main":{"Name":"m"}})",
                         r),
            nullptr);
  EXPECT_EQ(r.Name, "lower");
  EXPECT_TRUE(r.Enabled);
  EXPECT_EQ(r.Count, 3);
  ASSERT_TRUE(r.Repos.has_value());
  ASSERT_EQ(r.Repos->size(), 1u);
  EXPECT_EQ((*r.Repos)[0].URL, "u");
  EXPECT_EQ(r.Main.Name, "m");

  Record exact;
  ASSERT_EQ(DecodeRecord(R"({"NAME":"upper","Name":"exact","name":"lower"})", exact), nullptr);
  EXPECT_EQ(exact.Name, "exact");
}

TEST(RecordDecoder, AbsentAndNullKeepValuesButNullListBecomesAbsent) {
  Record r;
  r.Tags = std::vector<std::string>{"t"};
  r.Repos = std::vector<Repo>{};
  ASSERT_EQ(DecodeRecord(R"({"Name":null,"Tags":null})", r), nullptr);
  EXPECT_EQ(r.Name, "keep");
  EXPECT_EQ(r.Count, 7);
  EXPECT_FALSE(r.Tags.has_value());
  ASSERT_TRUE(r.Repos.has_value());  // absent key: unchanged
  ASSERT_EQ(DecodeRecord(R"({"Repos":[]})", r), nullptr);
  EXPECT_TRUE(r.Repos.has_value() && r.Repos->empty());
}

TEST(RecordDecoder, WrongKindsReportFirstErrorAndDecodeTheRest) {
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {R"({"Enabled":"yes","Name":"n"})", "cannot decode JSON string into field Record.Enabled of type bool"},
      {R"({"Count":1.5,"Name":"n"})", "cannot decode number 1.5 into field Record.Count of type int64"},
      {R"({"Small":4294967296,"Name":"n"})",
       "cannot decode number 4294967296 into field Record.Small of type int"},
      {R"({"Name":"n","Tags":"x"})", "cannot decode JSON string into field Record.Tags of type []string"},
      {R"({"Name":"n","Main":[1]})", "cannot decode JSON array into record Repo"},
  };
  for (const Case& c : cases) {
    Record r;
    Error err = DecodeRecord(c.text, r);
    ASSERT_NE(err, nullptr) << c.text;
    EXPECT_EQ(err->Error(), c.error);
    EXPECT_EQ(r.Name, "n") << "other fields still decoded: " << c.text;
  }
}

TEST(RecordDecoder, MalformedDocumentAndNonObject) {
  Record r;
  Error err = DecodeRecord(R"({"Name":)", r);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error().rfind("invalid JSON: ", 0), 0u) << err->Error();
  EXPECT_EQ(r.Name, "keep");
  // A number a double cannot hold is an error value too, not an exception.
  err = DecodeRecord(R"({"Name":1e400})", r);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "invalid JSON: number overflow parsing '1e400'");
  err = DecodeRecord("[1,2]", r);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "cannot decode JSON array into record Record");
}

}  // namespace
}  // namespace sdk::common::json
