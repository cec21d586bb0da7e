/*
 * Checks a tokenizer that splits any bytes into JSON tokens, the helpers that decode strings and
 * numbers, and a reader that turns tokens into checked grammar events. Tokens and Events run a
 * whole text through and write the outcome as letters, so a case is one line to compare. Bad bytes
 * do not stop the tokenizer, which marks them invalid and goes on, while the reader stops for good
 * at its first error. What a string's bytes hold is reported by flags on the token and decided on
 * by AppendString.
 */
#include "sdk/common/json/tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace sdk::common::json {
namespace {

// Each token as kind letter and text: o{ O} a[ A] : , s n t f u(null) ?(invalid).
std::string Tokens(std::string_view text) {
  std::string out;
  Tokenizer tokens(text);
  for (Token t = tokens.Next(); t.kind != TokenKind::kEnd; t = tokens.Next()) {
    // A token's offset and text must name the same bytes of the input, so the text is the raw
    // spelling with quotes and escapes kept.
    EXPECT_EQ(text.substr(t.offset, t.text.size()), t.text);
    // The enum value is the index, so this order has to follow TokenKind. Here true and false come
    // out as capital T and F.
    static constexpr std::string_view kLetters = "-oOaA:,snTFu?";
    if (!out.empty()) out += ' ';
    out += kLetters[static_cast<size_t>(t.kind)];
    // The other kinds have one fixed spelling, so their letter says it all.
    if (t.kind == TokenKind::kString || t.kind == TokenKind::kNumber || t.kind == TokenKind::kInvalid) {
      out += std::string(t.text);
    }
  }
  return out;
}

TEST(Tokenizer, SplitsAnyBytesIntoTokens) {
  // A misspelt word is invalid byte by byte: tru gives three tokens, and the quote after it still
  // opens a string. The number 1.5.5 reads as 1.5, a stray dot and 5.
  const std::pair<std::string, std::string> cases[] = {
      {" {\"a\" :\t[1,-0.5e+3]}\r\n", "o s\"a\" : a n1 , n-0.5e+3 A O"},
      {"true false null", "T F u"},
      // Malformed numbers are one token each, never running into a quote or bracket.
      {"01 - 1. 1e 1e+ -x", "?01 ?- ?1. ?1e ?1e+ ?- ?x"},
      {"1.5.5", "n1.5 ?. n5"},
      {"tru\"e\"", "?t ?r ?u s\"e\""},
      {"nul]", "?n ?u ?l A"},
      {std::string("1\0[", 3), std::string("n1 ?\0 a", 7)},
      {"\xEF\xBB\xBF[]", "?\xEF ?\xBB ?\xBF a A"},
      // A string runs to the first quote no backslash escapes, whatever it holds.
      {R"("a\"b" "c\\" "\u00e9\x" x)", R"(s"a\"b" s"c\\" s"\u00e9\x" ?x)"},
      {"\"open [1,", "s\"open [1,"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(Tokens(text), want) << text;
}

TEST(Tokenizer, TellsWhatAStringHolds) {
  struct Case {
    std::string text;
    bool wellFormed, closed, escapes, utf8, surrogates;
  };
  const Case cases[] = {
      {R"("plain")", true, true, false, true, false},
      {"\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", true, true, false, true, false},
      {"\"caf\xE9\"", true, true, false, false, false},
      {"\"\xED\xA0\x80\"", true, true, false, false, false},  // an encoded surrogate
      {R"("\n\/\u0041")", true, true, true, true, false},
      {R"("\ud83d\ude00")", true, true, true, true, true},
      {R"("\q")", false, true, true, true, false},
      {R"("\u12G4")", false, true, true, true, false},
      {"\"tab\there\"", false, true, false, true, false},
      {R"("open)", false, false, false, true, false},
      {R"("ends in \")", false, false, true, true, false},
      {"\"\\", false, false, true, true, false},
  };
  for (const Case& c : cases) {
    // The tokenizer is a temporary that is gone before the checks, so the token may depend on
    // c.text alone.
    Token t = Tokenizer(c.text).Next();
    ASSERT_EQ(t.kind, TokenKind::kString) << c.text;
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.wellFormed, c.wellFormed) << c.text;
    EXPECT_EQ(t.closed, c.closed) << c.text;
    EXPECT_EQ(t.escapes, c.escapes) << c.text;
    EXPECT_EQ(t.utf8, c.utf8) << c.text;
    EXPECT_EQ(t.surrogates, c.surrogates) << c.text;
  }
}

TEST(Tokenizer, AppendStringDecodesOrRefuses) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {R"("a\"b\\c\/d\b\f\n\r\t")", "a\"b\\c/d\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20ac\u0000")", std::string("A\xC3\xA9\xE2\x82\xAC\0", 7)},
      {R"("\ud83d\ude00 \uD83D\uDE00")", "\xF0\x9F\x98\x80 \xF0\x9F\x98\x80"},
      {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
      {R"("\ud800")", std::nullopt},
      {R"("\ude00\ud83d")", std::nullopt},
      {R"("\ud83d\u0041")", std::nullopt},
      {R"("\ud83d x")", std::nullopt},
      {"\"caf\xE9\"", std::nullopt},
      {"\"\\n caf\xE9\"", std::nullopt},
  };
  for (const auto& [text, want] : cases) {
    std::string out;
    // After a refusal the test does not look at what out holds.
    bool ok = AppendString(Tokenizer(text).Next(), out);
    EXPECT_EQ(ok ? std::optional(out) : std::nullopt, want) << text;
  }
}

TEST(Tokenizer, NumberParts) {
  struct Case {
    std::string text;
    size_t length;
    std::string whole, fraction;
    long long exponent;
    bool json;
  };
  // ReadNumber takes more than JSON allows, such as 007 or .5, and IsJson tells the two apart. An
  // exponent of twenty nines would not fit a long long, so it is held at 10^15, while the length
  // still covers all 22 bytes.
  const Case cases[] = {
      {"123", 3, "123", "", 0, true},  {"0.25e-3,", 7, "0", "25", -3, true},
      {"1E+21", 5, "1", "", 21, true}, {"007", 3, "007", "", 0, false},
      {".5", 2, "", "5", 0, false},    {"5.", 2, "5", "", 0, false},
      {"1e", 2, "1", "", 0, false},    {"1e99999999999999999999", 22, "1", "", 1'000'000'000'000'000, true},
      {"x", 0, "", "", 0, false},
  };
  for (const Case& c : cases) {
    NumberText n = ReadNumber(c.text, 0);
    EXPECT_EQ(n.length, c.length) << c.text;
    EXPECT_EQ(n.whole, c.whole) << c.text;
    EXPECT_EQ(n.fraction, c.fraction) << c.text;
    EXPECT_EQ(n.Exponent(), c.exponent) << c.text;
    EXPECT_EQ(n.IsJson(), c.json) << c.text;
  }
}

// The events of a document as letters (o{ O} a[ A] k(key) v(value) .(end) !(error)).
std::string Events(std::string_view text) {
  std::string out;
  Reader reader(text);
  // The cap lets a reader that never reaches an end fail the comparison instead of looping
  // forever.
  for (int i = 0; i < 64; ++i) {
    Reader::Event e = reader.Next();
    out += "oOaAkv.!"[static_cast<size_t>(e)];
    if (e == Reader::Event::kEnd || e == Reader::Event::kError) {
      // It stays where it stopped.
      EXPECT_EQ(reader.Next(), e) << text;
      break;
    }
  }
  return out;
}

TEST(Reader, ChecksTheGrammar) {
  // A key is reported once its colon has been seen, so {"a" 1} fails right after the opening
  // brace. A NUL after the value ends the document, but inside an array it is an error.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"a": [1, {"b": null}, []], "c": "x"})", "okavokvOaAAkvO."},
      {" 7 ", "v."},
      {"\xEF\xBB\xBF{}", "oO."},
      {std::string("[1]\0 anything", 13), "avA."},
      {"[1] x", "avA!"},
      {"", "!"},
      {std::string("[\0]", 3), "a!"},
      {"[1,]", "av!"},
      {"[1 2]", "av!"},
      {R"({"a" 1})", "o!"},
      {R"({"a":1,})", "okv!"},
      {R"({1:2})", "o!"},
      {"[}", "a!"},
      {"{]", "o!"},
      {"\"a\tb\"", "!"},
      {"[01]", "a!"},
      {"{\"caf\xE9\":\"\\ud800\"}", "okvO."},  // bytes of a string are the caller's to judge
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(Events(text), want) << text;
}

TEST(Reader, NestsWithoutLimit) {
  // A reader that called itself once per level could run out of stack at this depth.
  const size_t deep = 200'000;
  const std::string text = std::string(deep, '[') + std::string(deep, ']');
  Reader reader(text);
  size_t deepest = 0, events = 0;
  for (Reader::Event e = reader.Next(); e != Reader::Event::kEnd; e = reader.Next()) {
    ASSERT_NE(e, Reader::Event::kError);
    deepest = std::max(deepest, reader.depth());
    ++events;
  }
  EXPECT_EQ(deepest, deep);
  // Each level brings one opening and one closing event, 400,000 together; the end event stops the
  // loop before it is counted.
  EXPECT_EQ(events, 2 * deep);
}

}  // namespace
}  // namespace sdk::common::json
