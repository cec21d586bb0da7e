/*
 * These tests pin down how a command's outcome becomes machine-readable output. They follow it
 * from choosing the format, through turning an error into a JSON record with a kind and sometimes
 * a status or code, to the finished document. Marking an error with a kind must change that kind
 * alone, so several tests compare a marked error with the one inside it. Expected records and
 * documents are spelled out literally, which makes member order and line breaks part of what is
 * checked.
 */
#include "plugin/output/report.h"

#include "plugin/api/client/resource_catalog_client.h"
#include "plugin/errors/composed_error.h"
#include "plugin/errors/errors.h"
#include "plugin/errors/model_not_found_error.h"
#include "plugin/errors/server_error.h"
#include "sdk/common/rest/client.h"
#include "sdk/skyloft/authentication/token.h"
#include "sdk/skyloft/terminal/color.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace plugin::output {
namespace {

using sdk::common::Error;
using sdk::common::NewError;

TEST(ParseFormat, AcceptsTextAndJsonExactly) {
  struct Case {
    std::optional<std::string> value;
    std::optional<Format> want;  // nullopt: an error
  };
  const Case cases[] = {
      {std::nullopt, Format::Text}, {"", Format::Text},      {"text", Format::Text}, {"json", Format::JSON},
      {"JSON", std::nullopt},       {"json ", std::nullopt}, {"yaml", std::nullopt}, {"Text", std::nullopt},
  };
  for (const Case& c : cases) {
    sdk::common::Result<Format> got = ParseFormat(c.value);
    // Doubles as the tail of the expected message, so a refused value must be quoted there exactly
    // as given: "json " keeps its trailing space.
    const std::string shown = c.value ? "\"" + *c.value + "\"" : "unset";
    if (!c.want) {
      ASSERT_FALSE(got) << shown;
      EXPECT_EQ(got.error()->Error(), "OFFERKEEP_OUTPUT must be json or text, not " + shown) << shown;
      continue;
    }
    ASSERT_TRUE(got) << shown;
    EXPECT_EQ(*got, *c.want) << shown;
  }
}

TEST(ErrorRecord, KindStatusAndCodeOfEachError) {
  // Shared by two rows below: wrapped as not found it yields kind not_found, alone it yields
  // error, and code 4100 appears both times.
  auto api = std::make_shared<const api::client::APIError>(4100, "no such entry");
  struct Case {
    std::string name;
    Error err;
    std::string record;  // the whole error member, without its message
  };
  // The kind does not come from the wording: a plain error reading "invalid usage" stays error.
  // For server errors the status matters, as 503 gives server but 401 gives authentication.
  const std::vector<Case> cases{
      {"usage", errors::ErrInvalidUsage, R"({"kind":"usage"})"},
      {"a usage look-alike", NewError("invalid usage"), R"({"kind":"error"})"},
      {"confirmation", ErrConfirmationNeedsForce, R"({"kind":"confirmation_required"})"},
      {"not found", errors::NewModelNotFoundError("Broker 'b' was not found."), R"({"kind":"not_found"})"},
      {"catalog not found", std::make_shared<const api::client::ResourceNotFoundError>(api),
       R"({"kind":"not_found","code":4100})"},
      {"catalog refusal", api, R"({"kind":"error","code":4100})"},
      {"service answer", errors::NewServerError(503, "down"), R"({"kind":"server","status":503})"},
      {"login expired", errors::NewServerError(401, "expired"), R"({"kind":"authentication","status":401})"},
      {"error answer", std::make_shared<const sdk::common::rest::ErrorResponse>(404, "none"),
       R"({"kind":"server","status":404})"},
      {"token refused", std::make_shared<const sdk::skyloft::authentication::InvalidTokenError>("expired"),
       R"({"kind":"authentication"})"},
      {"token service", std::make_shared<const sdk::skyloft::authentication::ServerError>(500, "x", "y"),
       R"({"kind":"authentication"})"},
      {"plain", NewError("disk full"), R"({"kind":"error"})"},
      {"marked", WithKind(kInvalidArgument, NewError("bad JSON")), R"({"kind":"invalid_argument"})"},
      {"marked login", WithKind(kNotLoggedIn, errors::NewComposedError("Not logged in.")),
       R"({"kind":"not_logged_in"})"},
      {"marked unsupported", WithKind(kUnsupported, NewError("public only")), R"({"kind":"unsupported"})"},
      // A mark wins over what the error it marks would say; its status stays.
      {"marked answer", WithKind(kInvalidArgument, errors::NewServerError(400, "bad")),
       R"({"kind":"invalid_argument","status":400})"},
  };
  for (const Case& c : cases) {
    nlohmann::ordered_json record = ErrorRecord(c.err);
    // Checked before the erase, which does nothing for an absent key and would let a record
    // without a message pass.
    ASSERT_TRUE(record.contains("message")) << c.name;
    record.erase("message");
    // ordered_json compares objects in member order, so kind must also come before status or code.
    EXPECT_EQ(record, nlohmann::ordered_json::parse(c.record)) << c.name;
  }
}

TEST(ErrorRecord, TheMessageIsTheShownTextWithoutColoursOrFinalLineBreaks) {
  EXPECT_EQ(ErrorRecord(errors::ErrInvalidUsage)["message"], "Incorrect Usage.");
  // Only the line breaks at the end go; the one between the words stays.
  EXPECT_EQ(ErrorRecord(NewError("two\nlines\n\n"))["message"], "two\nlines");
  Error coloured = errors::NewComposedError("Use '\x1b[1;33msk login\x1b[0m' to log in.");
  EXPECT_EQ(ErrorRecord(coloured)["message"], "Use 'sk login' to log in.");
  EXPECT_EQ(ErrorRecord(WithKind(kNotLoggedIn, coloured))["message"], "Use 'sk login' to log in.");
}

TEST(WithKind, KeepsTheTextTheShownFormAndTheKindsFoundInside) {
  // Marking no error gives no error, so a success cannot turn into a failure.
  EXPECT_EQ(WithKind(kInvalidArgument, nullptr), nullptr);
  // The text carries a control sequence that is not a colour, to show that marking leaves the
  // handling of such text unchanged.
  Error missing = errors::NewModelNotFoundError("gone\x1b[2J");
  Error marked = WithKind(kInvalidArgument, missing);
  EXPECT_EQ(marked->Error(), missing->Error());
  EXPECT_EQ(errors::ShownText(marked), errors::ShownText(missing));
  // The lookup by type must reach through the mark to the error inside.
  EXPECT_NE(sdk::common::As<errors::ModelNotFoundError>(marked), nullptr);
  Error composed = errors::NewComposedError("\x1b[1;33msk\x1b[0m");
  EXPECT_EQ(errors::ShownText(WithKind(kNotLoggedIn, composed)), errors::ShownText(composed));
}

TEST(Report, TheDocumentPutsTheErrorBeforeTheResultAndTextModeKeepsNothing) {
  Report json(Format::JSON);
  // With neither result nor error the document is still a valid, empty object.
  EXPECT_EQ(json.Document(nullptr), "{}\n");
  // Set before the error is supplied, yet the error is expected first in the document.
  json.SetResult({{"result", "fail"}, {"services", nlohmann::ordered_json::array()}});
  EXPECT_EQ(json.Document(NewError("2 faults")),
            "{\n  \"error\": {\n    \"message\": \"2 faults\",\n    \"kind\": \"error\"\n  },\n"
            "  \"result\": \"fail\",\n  \"services\": []\n}\n");

  Report text(Format::Text);
  // In text mode the result is dropped, so reading it back gives null.
  text.SetResult({{"result", "fail"}});
  EXPECT_TRUE(text.Result().is_null());
}

}  // namespace
}  // namespace plugin::output
