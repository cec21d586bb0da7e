/*
 * Builds tokens from JSON claims and checks which values come back, first from the two parsing
 * functions and then through a repository that stores the tokens. B64 encodes the claims and Token
 * sets them between a fixed first and last segment, so the cases differ mainly in the middle one.
 * A token that cannot be read gives empty fields and no error.
 */
#include "sdk/skyloft/configuration/core_config/token_info.h"

#include "config_fixture.h"

#include <gtest/gtest.h>

namespace sdk::skyloft::configuration::core_config {
namespace {

// base64url without padding, as tokens carry their segments.
std::string B64(const std::string& in) {
  // The last two characters are - and _, where standard base64 has + and /.
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // Going through unsigned char keeps bytes from 0x80 up from turning into huge values by sign
  // extension.
  auto byte = [&](size_t k) { return unsigned{static_cast<unsigned char>(in[k])}; };
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
  }
  // One byte left over gives two characters and two bytes give three, with no = added. For 14
  // bytes that is 4 * 4 + 3 = 19 characters.
  if (i + 1 == in.size()) {
    unsigned v = byte(i) << 16;
    out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63]};
  } else if (i + 2 == in.size()) {
    unsigned v = byte(i) << 16 | byte(i + 1) << 8;
    out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63]};
  }
  return out;
}

// The prefix "Bearer " is seven characters long, and the cases below rely on that when they cut it
// off with substr(7).
std::string Token(const std::string& claims) {
  return "Bearer eyJhbGciOiJIUzI1NiJ9." + B64(claims) + ".c2ln";
}

TEST(TokenClaims, IAM) {
  struct Case {
    std::string name, token, wantIAMID, wantINF, wantEmail, wantBSS;
  };
  const std::string full =
      R"({"iam_id":"IBMid-1","email":"ann@example.test","account":{"bss":"acc","inf":"inf-1"}})";
  // Claims whose encoded length leaves 2, 3 and 0 when divided by 4: padding is added as needed.
  const std::string rest3 = R"({"iam_id":"i"})";    // 14 bytes -> 19 characters
  const std::string rest0 = R"({"iam_id":"ii"})";   // 15 bytes -> 20 characters
  const std::string rest2 = R"({"iam_id":"iii"})";  // 16 bytes -> 22 characters
  // Guards the samples themselves: if their text is edited, the padding cases could silently stop
  // covering these lengths.
  ASSERT_EQ(B64(rest3).size() % 4, 3u);
  ASSERT_EQ(B64(rest0).size() % 4, 0u);
  ASSERT_EQ(B64(rest2).size() % 4, 2u);
  // The scheme may be in lower case but must be followed by exactly one space, and there must be
  // three segments. A number in iam_id empties the email as well, so a claim of the wrong kind
  // voids the whole result.
  const Case cases[] = {
      {"all claims", Token(full), "IBMid-1", "inf-1", "ann@example.test", "acc"},
      {"claim keys in another letter case", Token(R"({"IAM_ID":"x"})"), "x", "", "", ""},
      {"length rest 3", Token(rest3), "i", "", "", ""},
      {"length rest 0", Token(rest0), "ii", "", "", ""},
      {"length rest 2", Token(rest2), "iii", "", "", ""},
      {"already padded", "bearer a." + B64(rest3) + "=.s", "i", "", "", ""},
      {"no space", "Bearer" + Token(full).substr(7), "", "", "", ""},
      {"two spaces", "Bearer  " + Token(full).substr(7), "", "", "", ""},
      {"two segments", "Bearer a." + B64(full), "", "", "", ""},
      {"length rest 1", "Bearer a.abcde.s", "", "", "", ""},
      {"standard alphabet", "Bearer a.ab+/.s", "", "", "", ""},
      {"not JSON", "Bearer a." + B64("not json") + ".s", "", "", "", ""},
      {"claim of another kind", Token(R"({"iam_id":7,"email":"e"})"), "", "", "", ""},
      {"empty", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IAMTokenInfo info = NewIAMTokenInfo(c.token);
    EXPECT_EQ(info.IAMID, c.wantIAMID);
    EXPECT_EQ(info.Accounts.INFAccountID, c.wantINF);
    EXPECT_EQ(info.UserEmail, c.wantEmail);
    EXPECT_EQ(info.Accounts.AccountID, c.wantBSS);
  }
}

TEST(TokenClaims, UAA) {
  UAATokenInfo info =
      NewUAATokenInfo(Token(R"({"user_name":"ann","email":"ann@example.test","user_id":"u-1"})"));
  EXPECT_EQ(info.Username, "ann");
  EXPECT_EQ(info.Email, "ann@example.test");
  EXPECT_EQ(info.UserGUID, "u-1");
  EXPECT_EQ(NewUAATokenInfo("bearer x.y").Username, "");
}

using TokenClaimsRepoTest = ConfigFilesTest;

// The answers come from two tokens. The IAM token here has no email, so UserEmail() has to take it
// from the UAA token.
TEST_F(TokenClaimsRepoTest, RepositoryAnswersFromStoredTokens) {
  auto repo = Repo();
  repo->SetIAMToken(Token(R"({"iam_id":"IBMid-1","account":{"bss":"acc","inf":"inf-1"}})"));
  repo->SetUAAToken(Token(R"({"user_name":"ann","email":"ann@example.test","user_id":"u-1"})"));
  EXPECT_EQ(repo->IAMID(), "IBMid-1");
  EXPECT_EQ(repo->INFAccountID(), "inf-1");
  EXPECT_EQ(repo->Username(), "ann");
  EXPECT_EQ(repo->UserEmail(), "ann@example.test");
  EXPECT_EQ(repo->UserGUID(), "u-1");
  // A token without readable claims must replace the earlier answer, not leave the old identifier
  // standing.
  repo->SetIAMToken("bearer opaque");
  EXPECT_EQ(repo->IAMID(), "");
}

}  // namespace
}  // namespace sdk::skyloft::configuration::core_config
