#include "plugin/errors/composed_error.h"

#include "plugin/errors/server_error.h"

#include <gtest/gtest.h>

namespace plugin::errors {
namespace {

// A URL's password never reaches the terminal, whether a service echoes a
// broker_url or a transport's error quotes an address.
TEST(ShownText, HidesURLPasswords) {
  const std::string M = "[PRIVATE DATA HIDDEN]";
  EXPECT_EQ(
      ShownText(NewServerError(400, "\x1b[2Jbad broker_url https://ops:s3cr;t@b.test/v2")),
      "Error response from server.\nStatus code: 400\nDescription: \\x1b[2Jbad broker_url https://ops:" + M +
          "@b.test/v2.");
  EXPECT_EQ(ShownText(sdk::common::NewError("Get \"https://u:pw@console.test/x\": connection refused")),
            "Get \"https://u:" + M + "@console.test/x\": connection refused");
  EXPECT_EQ(ShownText(NewComposedError("\x1b[1;36mb1\x1b[0m at https://u:pw@b.test")),
            "\x1b[1;36mb1\x1b[0m at https://u:" + M + "@b.test");
  EXPECT_EQ(ShownText(sdk::common::NewError("https://u@b.test: \x07")), "https://u@b.test: \\x07");
}

}  // namespace
}  // namespace plugin::errors
