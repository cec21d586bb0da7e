#include "plugin/api/client/send.h"

#include "plugin/i18n/t.h"
#include "sdk/common/json/decode.h"

namespace plugin::api::client {
namespace rest = sdk::common::rest;

int AnswerStatus(const sdk::common::Error& err) {
  auto answer = sdk::common::As<AnswerError>(err);
  return answer ? answer->StatusCode : 0;
}

int AnswerStatus(const ClientResult& result) {
  return result ? result->StatusCode : AnswerStatus(result.error());
}

ClientResult sendWithRefresh(rest::Client& client, const rest::Request& request,
                             const rest::BodyTarget& result, Token& token, const ErrorHandler& onError) {
  // What one answer decodes to is bounded: the records of its lists too.
  rest::BodyTarget bounded = result;
  if (result.decoder()) {
    bounded = rest::BodyTarget([&decode = result.decoder()](const nlohmann::json& value) {
      sdk::common::json::RecordBudget budget;
      return decode(value);
    });
  }
  // Do gives every non-2xx answer as an ErrorResponse here, since no error
  // result is decoded.
  ClientResult attempt = client.Do(request, bounded);
  std::shared_ptr<const rest::ErrorResponse> answer;
  if (!attempt) answer = sdk::common::As<rest::ErrorResponse>(attempt.error());
  if (answer && answer->StatusCode == 401) {
    sdk::common::Result<std::string> renewed = token.Renew(client.DefaultHeader.Get("Authorization"));
    if (!renewed) {
      return sdk::common::Fail(std::make_shared<AnswerError>(
          401, sdk::common::NewError(i18n::T("Login expired. Use 'sk login' to relogin and try again.\n"))));
    }
    client.DefaultHeader.Set("Authorization", *renewed);
    attempt = client.Do(request, bounded);
    answer = attempt ? nullptr : sdk::common::As<rest::ErrorResponse>(attempt.error());
  }
  if (!answer) return attempt;
  sdk::common::Error handled = onError(ErrorResponse{answer->StatusCode, answer->Message});
  return sdk::common::Fail(
      std::make_shared<AnswerError>(answer->StatusCode, handled ? handled : sdk::common::Error(answer)));
}

}  // namespace plugin::api::client
