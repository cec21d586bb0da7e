/*
 * Checks JSON objects that keep their members as the text they were written in, beside a parsed
 * value read from the same bytes. Most tests pass text to a Parse function, stop if the Result
 * holds an error, then compare the compact text that comes back byte for byte. SetString edits the
 * kept object in place, and RepeatedKey looks for duplicates that the parsed value cannot show.
 * The document tests also hold RawDocument to ParseShape, since the two must agree on the value
 * and on the words of an error.
 */
#include "sdk/common/json/raw_object.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sdk::common::json {
namespace {

TEST(RawObject, KeepsEveryValueAsWritten) {
  struct Case {
    std::string text, compact;
  };
  // The last case begins with a UTF-8 byte order mark, which is accepted and not written back.
  const Case cases[] = {
      {"{}", "{}"},
      {" \n{ } \n", "{}"},
      // Numbers that a double would change: a 64-bit integer, one beyond
      // 64 bits, a long fraction, exponents beyond a double's range.
      {R"({"i": 9223372036854775807, "u": 123456789012345678901234567890})",
       R"({"i":9223372036854775807,"u":123456789012345678901234567890})"},
      {R"({"f": 0.10000000000000000000000001, "e": 1E+400, "n": -1e-400, "z": -0.0})",
       R"({"f":0.10000000000000000000000001,"e":1E+400,"n":-1e-400,"z":-0.0})"},
      // Nested values, null, escapes and non-ASCII text, white space inside
      // strings kept and outside dropped.
      {"{ \"o\" : { \"a\" : [ 1 , { \"b\" : null } ] } ,\t\"s\" : \"x y,}\\\"\\u00e9 \xC3\xA9\", \"t\": true "
       "}",
       "{\"o\":{\"a\":[1,{\"b\":null}]},\"s\":\"x y,}\\\"\\u00e9 \xC3\xA9\",\"t\":true}"},
      // A key written with an escape stays written that way; duplicates stay.
      {R"({"\u006eame": "a", "name": "b"})", R"({"\u006eame":"a","name":"b"})"},
      {"\xEF\xBB\xBF{\"a\":1}", R"({"a":1})"},
  };
  for (const Case& c : cases) {
    Result<RawObject> o = RawObject::Parse(c.text);
    ASSERT_TRUE(o) << c.text << ": " << o.error()->Error();
    EXPECT_EQ(o->Compact(), c.compact);
  }
}

TEST(RawObject, RejectsWhatIsNotOneObject) {
  struct Case {
    std::string text, error;
  };
  // An empty error means that the wording after the "invalid JSON: " prefix is left open. In the
  // last case the trailing comma is the mistake, since a number beyond a double's range is
  // accepted.
  const Case cases[] = {
      {"[1]", "JSON array is not an object"},
      {"null", "JSON null is not an object"},
      {"\"{}\"", "JSON string is not an object"},
      {"{} x",
       "invalid JSON: parse error at line 1, column 4: syntax error while parsing value - invalid "
       "literal; expected end of input"},
      {R"({"a":01})", ""},
      {"{\"a\":\"\xff\"}", ""},
      {R"({"a":1e400,})", ""},
  };
  for (const Case& c : cases) {
    Result<RawObject> o = RawObject::Parse(c.text);
    ASSERT_FALSE(o) << c.text;
    if (c.error.empty()) {
      // Searching backwards from position 0 can match at the start alone, so a result of 0 means
      // the text has this prefix.
      EXPECT_EQ(o.error()->Error().rfind("invalid JSON: ", 0), 0u) << o.error()->Error();
    } else {
      EXPECT_EQ(o.error()->Error(), c.error);
    }
  }
}

TEST(RawObject, SetStringReplacesTheFirstMemberAndDropsLaterOnes) {
  Result<RawObject> o = RawObject::Parse(R"({"a":1,"originalName":{"x":2},"b":2,"originalName":3})");
  ASSERT_TRUE(o);
  // The new value takes the place of the first "originalName", between a and b, and the member
  // holding 3 goes away.
  o->SetString("originalName", "new \"one\"");
  EXPECT_EQ(o->Compact(), R"({"a":1,"originalName":"new \"one\"","b":2})");

  Result<RawObject> bare = RawObject::Parse("{}");
  ASSERT_TRUE(bare);
  bare->SetString("originalName", "bad\xff<");
  EXPECT_EQ(bare->Compact(), R"({"originalName":"bad\ufffd\u003c"})");
}

TEST(RawObject, RepeatedKeyAtTheTopLevel) {
  // Keys are compared decoded and with their case, and those of nested objects do not count. In
  // the third case both a and b repeat, but the second b comes before the second a, so b is the
  // answer.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {R"({"a":1,"b":{"a":2,"a":3}})", std::nullopt},
      {R"({"a":1,"A":2})", std::nullopt},
      {R"({"a":1,"b":2,"b":3,"a":4})", "b"},
      {R"({"\u0061":1,"a":2})", "a"},
  };
  for (const auto& [text, want] : cases) {
    Result<RawObject> o = RawObject::Parse(text);
    ASSERT_TRUE(o) << text;
    EXPECT_EQ(o->RepeatedKey(), want) << text;
  }
}

// One read gives both the value that the checks see and the object that is
// sent, and refuses what ParseShape refuses with its words.
TEST(RawDocument, OneReadForTheValueAndTheObject) {
  const std::string text =
      "\xEF\xBB\xBF { \"name\" : \"caf\\u00e9\", \"n\": [1e400, -0, 1.50, {\"a\" : [ ] }], \"name\": 7 }";
  Result<RawDocument> doc = RawDocument::Parse(text);
  ASSERT_TRUE(doc) << doc.error()->Error();
  // The parsed value sorts its keys, keeps the later "name" and reads 1e400 as 0, whereas the
  // object below keeps the order, both names and each number's spelling.
  EXPECT_EQ(doc->Value().dump(), R"({"n":[0,0,1.5,{"a":[]}],"name":7})");
  EXPECT_EQ(doc->Value().dump(), ParseShape(text)->dump());
  Result<RawObject> object = doc->Object();
  ASSERT_TRUE(object);
  EXPECT_EQ(object->Compact(), R"({"name":"caf\u00e9","n":[1e400,-0,1.50,{"a":[]}],"name":7})");
  EXPECT_EQ(object->RepeatedKey(), "name");

  // An array is a valid document, so Parse succeeds and the refusal comes from Object().
  Result<RawDocument> array = RawDocument::Parse("[1e400]");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->Value().dump(), "[0]");
  EXPECT_EQ(ErrorText(array->Object().error()), "JSON array is not an object");

  for (const std::string& bad :
       {std::string("\xEF\xBB\xBF") + "1e400", std::string(R"({"a":"\ud800"})"),
        std::string("{\"a\":\"\xff\"}"), std::string(R"({"a":1,})"),
        std::string(600, '[') + std::string(600, ']'), std::string("{}\0", 3) + std::string(600, '{')}) {
    Result<RawDocument> refused = RawDocument::Parse(bad);
    Result<nlohmann::json> shape = ParseShape(bad);
    ASSERT_FALSE(refused) << bad.substr(0, 20);
    ASSERT_FALSE(shape);
    EXPECT_EQ(refused.error()->Error(), shape.error()->Error());
  }
  // The length is given because a plain literal would end at the NUL. The seven bytes before it
  // are the document, and the open bracket after it is ignored.
  Result<RawDocument> nul = RawDocument::Parse(std::string("{\"a\":1}\0[", 9));
  ASSERT_TRUE(nul);
  EXPECT_EQ(nul->Object()->Compact(), R"({"a":1})");
}

TEST(ParseShape, ReadsOverflowingNumbersAsZeroAndKeepsErrorPositions) {
  Result<nlohmann::json> v = ParseShape(R"({"a": 1e400, "b": [-2E+999], "c": "1e400", "d": 1.5})");
  ASSERT_TRUE(v) << v.error()->Error();
  EXPECT_EQ(v->dump(), R"({"a":0,"b":[0],"c":"1e400","d":1.5})");

  Result<nlohmann::json> bad = ParseShape(R"({"a": 1e400 x})");
  ASSERT_FALSE(bad);
  // The x is the 13th byte. If the five bytes of 1e400 were cut to a single 0 before parsing, the
  // error would name column 9 instead.
  EXPECT_NE(bad.error()->Error().find("column 13"), std::string::npos) << bad.error()->Error();
}

}  // namespace
}  // namespace sdk::common::json
