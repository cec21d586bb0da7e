#include "sdk/common/json/decode.h"

#include "sdk/common/json/host_json.h"
#include "sdk/common/json/scan.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sdk::common::json {
namespace {

struct Repo {
  std::string Name, URL;
};

// Name, Count and Small start with distinctive values, so a test can tell a field left alone from
// one decoded to zero or empty. The optional lists keep "absent" apart from "present but empty".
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

// Serves both as the element decoder for the Repos list and, through a lambda, for the nested
// Main. The name passed to the decoder is what its errors show, as in "into record Repo".
Error DecodeRepo(const nlohmann::json& v, Repo& r) {
  return RecordDecoder(v, "Repo").Str("Name", r.Name).Str("URL", r.URL).error();
}

// A syntax error returns before any field is touched, so malformed text leaves r as it was. After
// that, the calls go to one decoder that carries on past a field of the wrong kind, and error()
// reports the first failure once the others have been tried.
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
  // The exact key stands between the other two, both in the text and in byte order, so taking
  // simply the first or the last match would give a different name.
  ASSERT_EQ(DecodeRecord(R"({"NAME":"upper","Name":"exact","name":"lower"})", exact), nullptr);
  EXPECT_EQ(exact.Name, "exact");
}

TEST(RecordDecoder, AbsentAndNullKeepValuesButNullListBecomesAbsent) {
  Record r;
  r.Tags = std::vector<std::string>{"t"};
  // Starts as a present, empty list: the first document lacks the key and must leave it present,
  // whereas the null given for Tags must clear that list.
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
  // The range is checked against the destination: 4294967296 is 2^32, which the 64-bit Count could
  // hold but a 32-bit int cannot. A wrong kind inside Main is reported under the nested record's
  // own name, Repo, without the path that leads to it.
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

// A field that holds a secret is named in an error, its value is not; any
// other number is shown.
TEST(RecordDecoder, AnErrorShowsNoNumberOfAFieldThatHoldsASecret) {
  struct Case {
    std::string key, value, error;
  };
  const Case cases[] = {
      {"auth_password", "12345678", "cannot decode JSON number into field R.auth_password of type string"},
      {"AccessToken", "-12.5", "cannot decode JSON number into field R.AccessToken of type string"},
      {"client_SECRET", "7", "cannot decode JSON number into field R.client_SECRET of type string"},
      {"x-api-key", "7", "cannot decode JSON number into field R.x-api-key of type string"},
      {"api_key", "7", "cannot decode JSON number into field R.api_key of type string"},
      {"ApiKey", "7", "cannot decode JSON number into field R.ApiKey of type string"},
      {"passcode", "7", "cannot decode JSON number into field R.passcode of type string"},
      // Kept as text by ParseKeeping, then out of the reader's range.
      {"RefreshToken", "1e400",
       "cannot decode JSON number into field R.RefreshToken: out of the range of a 64-bit real"},
      {"RefreshToken", "123456789012345678901234567890",
       "cannot decode JSON number into field R.RefreshToken of type string"},
      {"auth_username", "12345678",
       "cannot decode number 12345678 into field R.auth_username of type string"},
      {"Name", "1e400", "cannot decode number 1e400 into field R.Name: out of the range of a 64-bit real"},
  };
  for (const Case& c : cases) {
    Result<nlohmann::json> doc = ParseKeeping("{\"" + c.key + "\": " + c.value + "}");
    ASSERT_TRUE(doc) << c.value;
    std::string out;
    EXPECT_EQ(ErrorText(RecordDecoder(*doc, "R").Str(c.key, out).error()), c.error);
  }
}

// The widest integer field of a configuration record takes INT64_MAX as it
// is and refuses the next integer, read as a file is read.
TEST(RecordDecoder, Int64FieldsTakeUpToInt64Max) {
  struct Case {
    std::string value;
    std::int64_t want;  // the field after decoding; 5 where it is refused
    std::string error;
  };
  const Case cases[] = {
      {"9223372036854775807", INT64_MAX, ""},
      {"-9223372036854775808", INT64_MIN, ""},
      {"9223372036854775808", 5,
       "cannot decode number 9223372036854775808 into field SKConfigData.HTTPTimeout of type int64"},
      {"-9223372036854775809", 5,
       "cannot decode number -9223372036854775809 into field SKConfigData.HTTPTimeout of type int64"},
  };
  for (const Case& c : cases) {
    Result<nlohmann::json> doc = ParseKeeping(R"({"HTTPTimeout": )" + c.value + "}");
    ASSERT_TRUE(doc) << c.value;
    std::int64_t timeout = 5;
    EXPECT_EQ(ErrorText(RecordDecoder(*doc, "SKConfigData").Int("HTTPTimeout", timeout).error()), c.error);
    EXPECT_EQ(timeout, c.want) << c.value;
  }
}

TEST(RecordDecoder, MalformedDocumentAndNonObject) {
  Record r;
  Error err = DecodeRecord(R"({"Name":)", r);
  ASSERT_NE(err, nullptr);
  // rfind with position 0 is a starts-with test. Only the prefix is fixed here, as the words after
  // it describe the syntax error itself.
  EXPECT_EQ(err->Error().rfind("invalid JSON: ", 0), 0u) << err->Error();
  EXPECT_EQ(r.Name, "keep");
  // A number a double cannot hold is an error value too, not an exception.
  err = DecodeRecord(R"({"Name":1e400})", r);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "invalid JSON: number overflow parsing '1e400'");
  err = DecodeRecord("[1,2]", r);
  ASSERT_NE(err, nullptr);
  // The document is valid JSON, so the refusal comes from the decoder and not from Parse, hence
  // the different wording.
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
  // One broken byte in Region must not cost the caller the token beside it, which is why the text
  // is repaired and the document not rejected.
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
      // The library stops at a NUL byte; the depth is checked past it too.
      {std::string("[1]\0", 4) + std::string(600, '['), "invalid JSON: nesting deeper than 512 levels"},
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
  // The library's == treats 1 and 1.0 as equal, so the types are compared first; otherwise an
  // integer read as a real would go unnoticed.
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    // nlohmann::json iterates objects in key order, so walking both in step pairs up equal keys.
    // The size check above keeps jt from running past its end.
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
      // Each alone, so that no longer number sends the document to the library.
      "-9223372036854775809",
      "-9999999999999999999",
      "-999999999999999999",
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
        // Less the library's quote of the bytes it last read, which may be a secret.
        if (const std::size_t quote = wantError.find("; last read: '"); quote != std::string::npos) {
          const std::size_t expected = wantError.rfind("'; expected ");
          wantError.erase(quote, expected != std::string::npos && expected > quote ? expected + 1 - quote
                                                                                   : std::string::npos);
        }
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

// Every text one byte away from documents of the common shapes: Parse,
// ParseStrict and ParseFirst give what the library gives, whichever way the
// quick parser goes for each.
TEST(Parse, AgreesWithTheLibraryOnEveryOneByteChange) {
  const std::string documents[] = {
      R"({"a": [1, -2, "x\u00e9\n"], "b": {"c": null, "d": true}, "e": false})",
      "[\"M\xc3\xbcnchen\", \"\\ud83d\\ude00\", 123456789012345678, {}]",
      "\xef\xbb\xbf{\"s\": \"\\ud83d\\ude00 \xc3\xa9\", \"n\": [0, -1]}",
  };
  static constexpr char kBytes[] = "\0 \"\\,:[]{}0-.eE1tu\x80\xff";
  const std::string replacements(kBytes, sizeof kBytes - 1);
  auto same = [](const Result<nlohmann::json>& a, const Result<nlohmann::json>& b) {
    if (a.has_value() != b.has_value()) return false;
    return a ? SameTree(*a, *b) : a.error()->Error() == b.error()->Error();
  };
  size_t texts = 0;
  for (const std::string& doc : documents) {
    std::vector<std::string> changed;
    for (size_t i = 0; i < doc.size(); ++i) {
      changed.push_back(doc.substr(0, i) + doc.substr(i + 1));
      for (char c : replacements) changed.push_back(doc.substr(0, i) + c + doc.substr(i + 1));
    }
    for (const std::string& text : changed) {
      ++texts;
      EXPECT_TRUE(same(Parse(text), detail::ParseWithLibrary(text, true))) << text;
      EXPECT_TRUE(same(ParseStrict(text), detail::ParseWithLibrary(text, false))) << text;
      EXPECT_TRUE(
          same(ParseFirst(text + " ["), detail::ParseWithLibrary(text + " [", true, kMaxValues, true)))
          << text;
    }
  }
  EXPECT_GT(texts, 2000u);
}

// Every reader stops at the value beyond the bound, whichever parser reads
// the document (the quick one, or the library for reals), with one error;
// a document within it reads as without a bound, and so does a syntax error
// met before the bound.
TEST(Parse, BoundsTheValuesOfADocument) {
  struct Case {
    std::string doc;
    size_t values;  // values in the document, keys not counted
  };
  const Case cases[] = {
      {"[{},{},{}]", 4},
      {R"({"a":[1,"x",null,true,false],"b":{"c":-2}})", 9},
      {R"({"a":[1.5,"x"],"b":1e3})", 5},  // reals: the library reads
      {R"(["\ud83d\ude00",[[]]])", 4},    // a surrogate pair: the library reads
      {"7", 1},
  };
  auto tooMany = [](size_t most) {
    return "the JSON document holds more than " + std::to_string(most) +
           " values, the most one document may hold; giving up";
  };
  auto text = [](const Result<nlohmann::json>& r) { return r ? r->dump() : r.error()->Error(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    const std::string whole = Parse(c.doc, kAnyNumberOfValues)->dump();
    EXPECT_EQ(text(Parse(c.doc, c.values)), whole);
    EXPECT_EQ(text(ParseFirst(c.doc + " tail", c.values)), whole);
    for (size_t most : {c.values - 1, size_t{0}}) {
      for (const Result<nlohmann::json>& r :
           {Parse(c.doc, most), ParseStrict(c.doc, most), ParseFirst(c.doc, most),
            detail::ParseWithLibrary(c.doc, true, most)}) {
        ASSERT_FALSE(r) << most;
        EXPECT_EQ(r.error()->Error(), tooMany(most));
        EXPECT_TRUE(As<TooLargeError>(r.error()));
      }
    }
  }
  // A syntax error before the bound is reported as such; one after it is not reached.
  EXPECT_EQ(text(Parse("[1,2,x]", 3)), text(Parse("[1,2,x]", kAnyNumberOfValues)));
  EXPECT_EQ(text(Parse("[1,2,3,x]", 3)), tooMany(3));
  EXPECT_EQ(text(Parse("[1,2,3,1.5,x]", 3)), tooMany(3));
}

// The default bound, and configuration files, which are read whole.
TEST(Parse, AMillionValuesAtMostExceptInAFile) {
  std::string doc = "[0";
  for (size_t i = 1; i < kMaxValues; ++i) doc += ",0";
  doc += "]";  // one more than kMaxValues with the array
  Result<nlohmann::json> parsed = Parse(doc);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error()->Error(),
            "the JSON document holds more than 1000000 values, the most one document may hold; giving up");
  EXPECT_FALSE(ParseFirst(doc));
  const std::string file = "{\"big\":" + doc + "}";
  Result<nlohmann::json> kept = ParseKeeping(file);
  ASSERT_TRUE(kept) << ErrorText(kept.error());
  EXPECT_EQ((*kept)["big"].size(), kMaxValues);
  doc.erase(doc.size() - 3, 2);  // without its last ",0": kMaxValues in all
  EXPECT_TRUE(Parse(doc));
}

// The lists of records decoded under a budget are charged to it, nested
// lists included, before their items are built; without a budget lists
// have no bound.
TEST(RecordBudget, ChargesTheItemsOfListsOfRecords) {
  const std::string doc = R"({"Repos":[{"Name":"a"},{"Name":"b"}],"Main":{"Name":"m"}})";
  Record unbounded;
  EXPECT_EQ(DecodeRecord(doc, unbounded), nullptr);
  ASSERT_TRUE(unbounded.Repos);
  EXPECT_EQ(unbounded.Repos->size(), 2u);
  {
    RecordBudget budget(2);
    Record r;
    EXPECT_EQ(DecodeRecord(doc, r), nullptr);
    Record again;  // the budget is spent
    Error err = DecodeRecord(doc, again);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->Error(),
              "the answer decodes to more than 2 records, the most one answer may decode to; giving up");
    EXPECT_TRUE(As<TooLargeError>(err));
    EXPECT_FALSE(again.Repos);  // nothing built
    EXPECT_EQ(again.Main.Name, "m");
    {
      RecordBudget inner(5);  // the inner budget counts while it lives
      EXPECT_EQ(RecordBudget::Charge(5), nullptr);
      EXPECT_NE(RecordBudget::Charge(1), nullptr);
    }
    EXPECT_NE(RecordBudget::Charge(1), nullptr);
    EXPECT_EQ(RecordBudget::Charge(0), nullptr);
  }
  EXPECT_EQ(RecordBudget::Charge(kMaxRecords * 10), nullptr);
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
      // After a byte order mark too.
      {"\xef\xbb\xbf{\"s\":\"M\xfcnchen\\ud800\"} tail", "{\"s\":\"M\uFFFDnchen\uFFFD\"}"},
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

// A configuration file's members that Parse cannot read exactly are kept as
// their text; every other member is what Parse reads, and a document that
// is not an object, or not JSON, gives Parse's result.
TEST(ParseKeeping, KeepsMembersBeyondTheReadersLimitsAsText) {
  const std::string deep511 = std::string(511, '[') + std::string(511, ']');  // with the object: 512 levels
  // Inside the document's object this makes 513 levels, one more than the reader accepts, so such
  // a member is kept as text while its neighbour with deep511 is read normally.
  const std::string deep512 = std::string(512, '[') + std::string(512, ']');
  struct Case {
    std::string doc;
    std::vector<std::string> kept;  // the members kept as text
  };
  // A whole member is kept even if only a part of it is beyond the limits: the array in "a" holds
  // one overflowing number, and the entire array stays as text. 100000000000000000000 is read
  // normally although it exceeds 64 bits, because a double holds 10^20 exactly.
  const Case cases[] = {
      {R"({"a": 1, "b": 0.5, "c": 1e3, "d": -0.0, "e": "\u00e9"})", {}},
      {R"({"a": 18446744073709551615, "b": -9223372036854775808, "c": 100000000000000000000})", {}},
      {R"({"a": 1e400, "b": 2})", {"a"}},
      {R"({"a": [1, {"x": -1e309}], "b": 1e-400})", {"a", "b"}},
      {R"({"a": 18446744073709551616, "b": -9223372036854775809, "c": 0.30000000000000000001})",
       {"a", "b", "c"}},
      {"{\"a\": " + deep511 + ", \"b\": " + deep512 + "}", {"b"}},
      {"\xef\xbb\xbf {\"a\": 1e400}", {"a"}},
      {R"({"a": 1e400, "a": 1})", {}},  // the last of a repeated key counts
      {R"({"a\u00e9": 1e400})", {"a\u00e9"}},
      {std::string("{\"a\": 1e400} \0 ignored", 22), {"a"}},  // the library, too, stops at a NUL
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc.substr(0, 60));
    Result<nlohmann::json> got = ParseKeeping(c.doc);
    ASSERT_TRUE(got) << ErrorText(got.error());
    ASSERT_TRUE(got->is_object());
    std::vector<std::string> kept;
    for (auto it = got->begin(); it != got->end(); ++it) {
      if (!IsVerbatim(*it)) {
        // Parse refuses the whole document as soon as one number overflows, so the member is put
        // into an object of its own to obtain a value to compare with.
        Result<nlohmann::json> alone = Parse(nlohmann::json::object({{it.key(), *it}}).dump());
        ASSERT_TRUE(alone);
        EXPECT_TRUE(SameTree(*it, (*alone)[it.key()])) << it.key();
        continue;
      }
      kept.push_back(it.key());
      // Written back exactly as the document had it.
      std::string text(VerbatimText(*it));
      // The test documents have one blank after each colon before a value, so this finds the text
      // where a member's value begins.
      EXPECT_NE(c.doc.find(": " + text), std::string::npos) << text;
      EXPECT_EQ(MarshalIndent(nlohmann::json{{"k", *it}}), "{\n  \"k\": " + text + "\n}");
    }
    // The object iterates in byte order of its keys, so the expected names have to be listed in
    // that order.
    EXPECT_EQ(kept, c.kept);
    // Both conditions are needed. Parse can fail although nothing was kept, as with an overflowing
    // number under a key that is repeated later, and it can succeed although a member was kept, as
    // with a number it would round.
    if (Result<nlohmann::json> plain = Parse(c.doc); plain && kept.empty()) {
      EXPECT_TRUE(SameTree(*got, *plain));
    }
  }

  // Keeping text is possible only for members of a top-level object that is otherwise well formed.
  // An array, a missing brace, a trailing comma, text after the end or a syntax error in another
  // member fails, and in the same words as Parse even though 1e400 comes first.
  for (const std::string& doc :
       {std::string("[1e400]"), std::string(R"({"a": 1e400)"), std::string(R"({"a": 1e400,})"),
        std::string(R"({"a": 1e400} x)"), std::string(R"({"a": 1e400, "b": [1,]})"), "[" + deep512 + "]",
        std::string("")}) {
    SCOPED_TRACE(doc.substr(0, 40));
    Result<nlohmann::json> got = ParseKeeping(doc);
    Result<nlohmann::json> plain = Parse(doc);
    ASSERT_FALSE(got);
    ASSERT_FALSE(plain);
    EXPECT_EQ(got.error()->Error(), plain.error()->Error());
  }
}

TEST(ParseKeeping, NumbersThatSurviveAReadAndAWrite) {
  // What counts is the value after reading and writing, not the spelling: 1.50 survives although
  // it would be written 1.5. 18446744073709551616 is 2^64, which a double holds exactly, but its
  // shortest digits padded with zeros give 18446744073709552000, another number.
  // 9007199254740993.0 is 2^53 + 1 and is rounded to ...992. Zero survives whatever its exponent,
  // and a 1 with 400 zeros and e-400 is simply 1.
  const std::pair<std::string, bool> cases[] = {
      {"0", true},
      {"-0", true},
      {"-0.0", true},
      {"1.50", true},
      {"0.1", true},
      {"1e21", true},
      {"123.456e-300", true},
      {"9007199254740993", true},  // an integer that fits 64 bits is not read as a real
      {"18446744073709551615", true},
      {"-9223372036854775808", true},
      {"100000000000000000000", true},  // beyond 64 bits, but the real holds it
      {"18446744073709551616", false},
      {"-9223372036854775809", false},
      {"9007199254740993.0", false},
      {"1e400", false},
      {"-1e400", false},
      {"1e-400", false},
      {"0e999999999999999999999", true},
      {"1" + std::string(400, '0') + "e-400", true},
  };
  for (const auto& [literal, survives] : cases) {
    EXPECT_EQ(NumberSurvives(literal), survives) << literal.substr(0, 40);
  }
}

}  // namespace
}  // namespace sdk::common::json
