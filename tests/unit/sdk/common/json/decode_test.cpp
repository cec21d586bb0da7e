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

TEST(Parse, KeepsDocumentsWithBrokenTextAndRepairsTheText) {
  struct Case {
    std::string in, want;  // want: the decoded "s" member, as UTF-8
  };
  const Case cases[] = {
      {"{\"s\":\"M\xfcnchen\"}", "M\uFFFDnchen"},
      {"{\"s\":\"\xe2\x82\"}", "\uFFFD\uFFFD"},            // truncated sequence: one per byte
      {"{\"s\":\"\xed\xa0\x80\"}", "\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {R"({"s":"a\ud800b"})", "a\uFFFDb"},
      {R"({"s":"\udc00\ud800"})", "\uFFFD\uFFFD"},
      {R"({"s":"\ud800\u0041"})", "\uFFFDA"},
      {R"({"s":"\ud800\ud83d\ude00"})", "\uFFFD\U0001F600"},
      {R"({"s":"\\ud800"})", "\\ud800"},  // an escaped backslash, not an escape
      {R"({"s":"\ud83d\ude00 ok \u00e9"})", "\U0001F600 ok \u00e9"},
  };
  for (const Case& c : cases) {
    Result<nlohmann::json> parsed = Parse(c.in);
    ASSERT_TRUE(parsed) << c.in << ": " << ErrorText(parsed.error());
    EXPECT_EQ((*parsed)["s"], c.want) << c.in;
  }
  // Other members survive next to a broken one.
  Result<nlohmann::json> doc = Parse("{\"Region\":\"M\xfcnchen\",\"IAMToken\":\"bearer t\"}");
  ASSERT_TRUE(doc);
  EXPECT_EQ((*doc)["IAMToken"], "bearer t");
}

TEST(Parse, EveryLibraryFailureIsAnError) {
  struct Case {
    std::string in, error;
  };
  const Case cases[] = {
      {R"({"HTTPTimeout": 1e400})", "invalid JSON: number overflow parsing '1e400'"},
      {R"([-1e309])", "invalid JSON: number overflow parsing '-1e309'"},
      {std::string(600, '[') + std::string(600, ']'), "invalid JSON: nesting deeper than 512 levels"},
      {"{\"a\":" + std::string(50000, '{'), "invalid JSON: nesting deeper than 512 levels"},
      {"\xff", ""},  // outside a string a broken byte stays a syntax error
  };
  for (const Case& c : cases) {
    Result<nlohmann::json> parsed = Parse(c.in);
    ASSERT_FALSE(parsed) << c.in.substr(0, 40);
    if (c.error.empty()) {
      EXPECT_EQ(parsed.error()->Error().rfind("invalid JSON: ", 0), 0u) << parsed.error()->Error();
    } else {
      EXPECT_EQ(parsed.error()->Error(), c.error);
    }
  }
  // The deepest accepted nesting, with brackets inside strings not counted.
  std::string deep = std::string(511, '[') + R"({"k":"[[[{{{"})" + std::string(511, ']');
  EXPECT_TRUE(Parse(deep));
}

// The same tree, number kinds (unsigned, signed, float) included.
bool SameTree(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt) {
      if (it.key() != jt.key() || !SameTree(*it, *jt)) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!SameTree(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}

// Whatever path a document takes, Parse and ParseStrict build the library's
// value or fail with the library's error text.
TEST(Parse, BuildsTheLibrarysValueOrError) {
  const std::string documents[] = {
      // Documents of the common shape.
      R"({"ConfigVersion": 3, "Target": "", "PluginRepos": [{"Name": "a", "URL": "https://x"}], "b": true})",
      " \t\r\n[1, -1, 0, -0, 123456789012345678, -123456789012345678] ",
      R"([null, false, true, {}, [], "", {"a": [[], {}]}])",
      R"({"a": 1, "a": {"b": 2}, "A": 3})",
      R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20ac\u0041\u0000 x", "caf\u00e9 & <tag>"])",
      "[\"M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x98\x80\"]",
      "\"x\"",
      "7",
      // Numbers and escapes left to the library.
      "[1234567890123456789, 18446744073709551616, -9223372036854775809]",
      R"([1.5, 1e3, -0.0, 2E-2])",
      R"(["\ud83d\ude00"])",
      // Syntax errors, each reported in the library's words.
      "",
      "{",
      R"({"a" 1})",
      R"({"a": 1,})",
      "[1,]",
      "[01]",
      "[-]",
      "[1.]",
      "[tru]",
      "[truex]",
      "[nul]",
      "{} x",
      "{'a': 1}",
      "[\"a\tb\"]",
      R"(["\x"])",
      R"(["\u12"])",
      "[\"unterminated",
      "\xef\xbb\xbf{\"bom\": 1}",
  };
  for (const std::string& doc : documents) {
    for (bool strict : {false, true}) {
      Result<nlohmann::json> got = strict ? ParseStrict(doc) : Parse(doc);
      nlohmann::json want;
      std::string wantError;
      try {
        want = nlohmann::json::parse(doc);
      } catch (const nlohmann::json::exception& e) {
        wantError = e.what();
        wantError = "invalid JSON: " + wantError.substr(wantError.find("] ") + 2);
      }
      if (wantError.empty()) {
        ASSERT_TRUE(got) << doc << ": " << ErrorText(got.error());
        EXPECT_TRUE(SameTree(*got, want)) << doc << ": " << got->dump() << " against " << want.dump();
      } else {
        ASSERT_FALSE(got) << doc;
        EXPECT_EQ(got.error()->Error(), wantError) << doc;
      }
    }
  }
}

// A service answer: only its first value is read, with the same repairs and limits.
TEST(ParseFirst, ReadsOneValueAsParseDoes) {
  struct Case {
    std::string in, want;  // want: the value in compact form, or the error
  };
  const std::string deepTail = std::string(600, '[');
  const Case cases[] = {
      {R"({"a":1} trailing {)", R"({"a":1})"},
      {"[1]" + deepTail, "[1]"},
      {"\"x\"" + deepTail, R"("x")"},
      {"12 " + deepTail, "12"},
      {"{\"s\":\"M\xfcnchen\\ud800\"}", "{\"s\":\"M\uFFFDnchen\uFFFD\"}"},
      {R"({"n":1e400})", "invalid JSON: number overflow parsing '1e400'"},
      {"{\"a\":" + std::string(10000, '[') + std::string(10000, ']') + "}",
       "invalid JSON: nesting deeper than 512 levels"},
  };
  for (const Case& c : cases) {
    Result<nlohmann::json> parsed = ParseFirst(c.in);
    EXPECT_EQ(parsed ? parsed->dump() : parsed.error()->Error(), c.want) << c.in.substr(0, 40);
  }
  EXPECT_FALSE(ParseFirst(""));
}

}  // namespace
}  // namespace sdk::common::json
