/*
 * Checks that the plug-in's two error kinds keep their exact wording and can be told apart by As,
 * which yields null for the other type.
 */
#include "plugin/errors/server_error.h"

#include "plugin/errors/model_not_found_error.h"

#include <gtest/gtest.h>

namespace plugin::errors {
namespace {

TEST(ServerError, TextAndKind) {
  // The percent sign must come through literally, and the closing full stop is added by the error.
  sdk::common::Error err = NewServerError(503, "100% down");
  EXPECT_EQ(err->Error(), "Error response from server.\nStatus code: 503\nDescription: 100% down.");
  auto server = sdk::common::As<ServerError>(err);
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->StatusCode, 503);
  EXPECT_EQ(sdk::common::As<ModelNotFoundError>(err), nullptr);

  sdk::common::Error missing = NewModelNotFoundError("Service broker x not found");
  EXPECT_EQ(missing->Error(), "Service broker x not found");
  EXPECT_NE(sdk::common::As<ModelNotFoundError>(missing), nullptr);
}

}  // namespace
}  // namespace plugin::errors
