/*
 * Checks how a command argument becomes a service broker definition. getServiceBrokerJSON takes
 * the argument as JSON text or as a file path and gives the text, validateBrokerJSON decodes a
 * text and checks its required fields, and getServiceBrokerParams goes from the argument to the
 * broker's name and the JSON object to send on. The error texts are compared in full, down to the
 * column of a syntax error.
 */
#include "plugin/commands/service_broker_input.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace plugin::commands {
namespace {

TEST(GetServiceBrokerJSON, TextOrFile) {
  support::TempDir dir;
  // The content starts and ends with white space, so that trimming it by mistake would change the
  // result.
  support::WriteFile(dir.Path("broker.json"), "  \n {\"name\":\"f\"}\n");
  struct Case {
    std::string argument, want, error;
  };
  // Text starting with a brace after trimming is taken as JSON; "[{}]" is looked up as a file
  // instead. A path is trimmed before use, which is why the error for " missing.json " names
  // 'missing.json'. A directory exists, so it fails on reading and not on the lookup.
  const Case cases[] = {
      // Text is trimmed; a file's content is not.
      {" \t{\"name\":\"t\"} \n", "{\"name\":\"t\"}", ""},
      {dir.Path("broker.json"), "  \n {\"name\":\"f\"}\n", ""},
      {"  " + dir.Path("broker.json") + " ", "  \n {\"name\":\"f\"}\n", ""},
      {" missing.json ", "", "File 'missing.json' does not exist."},
      {"", "", "File '' does not exist."},
      {"[{}]", "", "File '[{}]' does not exist."},
      {dir.path(), "", "read " + dir.path() + ": is a directory"},
  };
  for (const Case& c : cases) {
    sdk::common::Result<std::string> got = getServiceBrokerJSON(c.argument);
    // The ASSERT lines leave the test before a result is read that holds the other alternative.
    if (c.error.empty()) {
      ASSERT_TRUE(got) << c.argument << ": " << got.error()->Error();
      EXPECT_EQ(*got, c.want);
    } else {
      ASSERT_FALSE(got) << c.argument;
      EXPECT_EQ(got.error()->Error(), c.error);
    }
  }
}

// Syntax errors come first, then values of the wrong type, then missing fields in the order name,
// URL, password, visibilities, organization name. An input with several faults shows just the
// first: an object with a user name and empty visibilities but no broker name is told about the
// name.
TEST(ValidateBrokerJSON, ChecksInOrder) {
  // The two members stand without braces so that a case can append its own. They count in the
  // columns: the opening brace and base take 36, the password member and closing brace 26, the
  // space one. In "trailing" the letters t and r still fit the literal true, so the error is at
  // the a, column 66.
  const std::string base = R"("name":"n","broker_url":"https://b")";
  struct Case {
    std::string text, error;  // error "" for a pass
  };
  // JSON null decodes to an empty record and so fails on the name. A user name needs a non-empty
  // password, but a password alone passes. With ignoreVisibilities true, neither missing
  // visibilities nor an entry without an organization name is an error.
  const Case cases[] = {
      {"{} x",
       "Invalid service broker JSON: parse error at line 1, column 4: syntax error while parsing value - "
       "invalid "
       "literal; expected end of input"},
      {R"({"name":"n",})",
       "Invalid service broker JSON: parse error at line 1, column 13: syntax error while parsing object key "
       "- "
       "unexpected '}'; expected string literal"},
      {"[1]", "Invalid service broker JSON: cannot decode JSON array into record ServiceBrokerParams"},
      {R"({"name":5})",
       "Invalid service broker JSON: cannot decode number 5 into field ServiceBrokerParams.name of type "
       "string"},
      {"{" + base + R"(,"ignoreVisibilities":"true"})",
       "Invalid service broker JSON: cannot decode JSON string into field "
       "ServiceBrokerParams.ignoreVisibilities "
       "of type bool"},
      // The parser's quote of what it last read could be a password: the
      // place and the reason are enough.
      {"{" + base + R"(,"auth_username":"u","auth_password":"s3cret)",
       "Invalid service broker JSON: parse error at line 1, column 81: syntax error while parsing value - "
       "invalid string: missing closing quote"},
      {"{" + base + R"(,"auth_password":"s3cret"} trailing)",
       "Invalid service broker JSON: parse error at line 1, column 66: syntax error while parsing value - "
       "invalid literal; expected end of input"},
      {"{" + base + R"(,"visibilities":[{"organization_name":1}]})",
       "Invalid service broker JSON: cannot decode number 1 into field Visibility.organization_name of type "
       "string"},
      {"null", "Service broker's name is required."},
      {R"({"auth_username":"a","visibilities":[]})", "Service broker's name is required."},
      {R"({"name":"","broker_url":"u"})", "Service broker's name is required."},
      {R"({"name":"n"})", "Service broker's URL is required."},
      {"{" + base + R"(,"auth_username":"a"})", "'auth_password' is required."},
      {"{" + base + R"(,"auth_username":"a","auth_password":""})", "'auth_password' is required."},
      {"{" + base + "}", "Service broker's visibilities are required."},
      {"{" + base + R"(,"visibilities":null})", "Service broker's visibilities are required."},
      {"{" + base + R"(,"ignoreVisibilities":false,"visibilities":[]})",
       "Service broker's visibilities are required."},
      {"{" + base + R"(,"visibilities":[{"organization_name":""}]})",
       "Organization name in service broker's visibility is required."},
      {"{" + base + R"(,"visibilities":[{"organization_name":"o"},{}]})",
       "Organization name in service broker's visibility is required."},
      {"{" + base + R"(,"ignoreVisibilities":true})", ""},
      {"{" + base + R"(,"ignoreVisibilities":true,"visibilities":[{}]})", ""},
      {"{" + base + R"(,"auth_password":"p","visibilities":[{"organization_name":"o"}]})", ""},
      // Keys match without regard to letter case; an exact match wins.
      {R"({"NAME":"n","Broker_URL":"u","IGNOREVISIBILITIES":true})", ""},
      {R"({"name":"","NAME":"n","broker_url":"u","ignoreVisibilities":true})",
       "Service broker's name is required."},
      // Numbers beyond a double's range do not stop the check.
      {"{" + base + R"(,"ignoreVisibilities":true,"quota":1e400})", ""},
  };
  for (const Case& c : cases) {
    // An input that passes gives the empty string, so one comparison covers both an unexpected
    // pass and a wrong message.
    sdk::common::Result<models::ServiceBrokerParams> got = validateBrokerJSON(c.text);
    EXPECT_EQ(got ? "" : got.error()->Error(), c.error) << c.text;
  }
}

TEST(GetServiceBrokerParams, GivesTheNameAndTheObjectAsWritten) {
  // The numbers would not survive a trip through a double: 9007199254740993 is 2^53 + 1 and would
  // be rounded, the long fraction would become 1, and 2E+308 is out of range. Compact may drop the
  // white space between tokens, but must keep key case, member order and the spelling of numbers.
  const std::string text =
      "{ \"NAME\": \"caf\xC3\xA9\", \"broker_url\": \"u\", \"ignoreVisibilities\": true,\n"
      "  \"unknown\": {\"n\": [9007199254740993, 1.000000000000000000001, 2E+308, null]} }";
  sdk::common::Result<BrokerInput> got = getServiceBrokerParams("  " + text + "  ");
  ASSERT_TRUE(got) << got.error()->Error();
  EXPECT_EQ(got->Name, "caf\xC3\xA9");
  EXPECT_EQ(got->Params.Compact(),
            "{\"NAME\":\"caf\xC3\xA9\",\"broker_url\":\"u\",\"ignoreVisibilities\":true,"
            "\"unknown\":{\"n\":[9007199254740993,1.000000000000000000001,2E+308,null]}}");

  support::TempDir dir;
  // In Latin-1 the byte E9 is a whole letter; in UTF-8 it opens a sequence of three bytes. It
  // stands in column 13, and the closing quote in column 14 is not a continuation byte, hence the
  // reported column.
  support::WriteFile(dir.Path("latin1.json"),
                     "{\"name\":\"caf\xE9\",\"broker_url\":\"u\",\"ignoreVisibilities\":true}");
  got = getServiceBrokerParams(dir.Path("latin1.json"));
  ASSERT_FALSE(got);
  EXPECT_EQ(
      got.error()->Error(),
      "Invalid service broker JSON: parse error at line 1, column 14: syntax error while parsing value - "
      "invalid string: ill-formed UTF-8 byte");
}

}  // namespace
}  // namespace plugin::commands
