// Token service answers of any status and body, through the IAM client.

#include "fuzz_input.h"

#include "sdk/skyloft/authentication/iam.h"

namespace {

// Answers each request with one preset response, so RefreshToken handles a fuzzed status and body
// without a network. The first input byte picks the status and the rest is the body.
class Canned : public sdk::common::rest::Transport {
 public:
  sdk::common::rest::HTTPResponse answer;
  sdk::common::Result<sdk::common::rest::HTTPResponse> RoundTrip(
      const sdk::common::rest::HTTPRequest&) override {
    return answer;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  auto transport = std::make_shared<Canned>();
  static const int kStatus[] = {200, 400, 401, 500};
  // A byte of 6 leaves 2, which selects 401.
  transport->answer.StatusCode = kStatus[data[0] % 4];
  transport->answer.Body = std::string(fuzz::Text(data + 1, size - 1));
  sdk::common::rest::Client client;
  // The transport goes in before the client is handed to the repository.
  client.HTTPClient = transport;
  auto repo = sdk::skyloft::authentication::NewIAMAuthRepository({"http://127.0.0.1:9/token"}, client,
                                                                 {"cf", "", "sk", "sk"});
  auto tokens = repo->RefreshToken("refresh");
  // Asking for the text also runs the code that words the error.
  if (!tokens) (void)tokens.error()->Error();
  return 0;
}
