/*
 * Pins the exact bytes that the JSON writer produces. String escapes and number forms are first
 * checked alone through QuoteString and FormatNumber, then Marshal and MarshalIndent must show the
 * same forms inside nested documents. Key order comes from the document type: insertion order for
 * ordered_json, sorted order for plain json.
 */
#include "sdk/common/json/host_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sdk::common::json {
namespace {

TEST(HostJSON, StringEscapes) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"a & b <c>", R"("a \u0026 b \u003cc\u003e")"},
      {"quote \" back \\ slash", R"("quote \" back \\ slash")"},
      {"line\nfeed\ttab\rcr", R"("line\nfeed\ttab\rcr")"},
      {"\x1b[1;33msk\x1b[0m", R"("\u001b[1;33msk\u001b[0m")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\b\f\x7f", "\"\\u0008\\u000c\x7f\""},
      {"sep\u2028par\u2029", R"("sep\u2028par\u2029")"},
      {"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\""},
      {"bad \xff byte", R"("bad \ufffd byte")"},
      {"cut \xe4\xb8", R"("cut \ufffd\ufffd")"},
      {"overlong \xc0\xaf", R"("overlong \ufffd\ufffd")"},
      {"surrogate \xed\xa0\x80", R"("surrogate \ufffd\ufffd\ufffd")"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteString(c.in), c.want) << c.in;
}

TEST(HostJSON, NumberForms) {
  struct Case {
    double in;
    std::string want;
  };
  // The rows sit on both sides of the switch to exponents: 1e-6 and 1e20 are written out, 1e-7 and
  // 1e21 are not. A positive exponent carries a plus sign, and a negative one has no leading zero.
  const Case cases[] = {
      {0, "0"},
      {100, "100"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {0.1, "0.1"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-10, "1.5e-10"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {-1.25e22, "-1.25e+22"},
      {123456789.125, "123456789.125"},
      {0.30000000000000004, "0.30000000000000004"},
      // Shortest digits that read back, padded with zeros, not the exact value.
      {12345678901234567890.0, "12345678901234567000"},
      {-9.87654321e20, "-987654321000000000000"},
      {1e23, "1e+23"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.in), c.want) << c.want;
}

TEST(HostJSON, CompactAndIndentedForms) {
  nlohmann::ordered_json doc;
  // Inserting b before a makes an accidental sort visible in the output.
  doc["b"] = 1;
  doc["a"] = nlohmann::ordered_json::array({true, nullptr, 2.5});
  doc["e"] = nlohmann::ordered_json::object();
  doc["l"] = nlohmann::ordered_json::array();
  doc["n"] = nlohmann::ordered_json{{"x", "<y>"}};
  EXPECT_EQ(Marshal(doc), R"({"b":1,"a":[true,null,2.5],"e":{},"l":[],"n":{"x":"\u003cy\u003e"}})");
  EXPECT_EQ(MarshalIndent(doc),
            "{\n  \"b\": 1,\n  \"a\": [\n    true,\n    null,\n    2.5\n  ],\n  \"e\": {},\n  \"l\": [],\n"
            "  \"n\": {\n    \"x\": \"\\u003cy\\u003e\"\n  }\n}");
  // A plain json object writes its keys in ascending byte order.
  nlohmann::json sorted = {{"b", 1}, {"B", 2}, {"a", -3}};
  // "B" is 0x42 and "a" is 0x61, so capitals come first; a comparison without case would put a at
  // the front.
  EXPECT_EQ(Marshal(sorted), R"({"B":2,"a":-3,"b":1})");
  EXPECT_EQ(MarshalIndent(nlohmann::json::object()), "{}");
}

}  // namespace
}  // namespace sdk::common::json
