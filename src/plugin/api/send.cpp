#include "plugin/api/send.h"

#include "plugin/i18n/t.h"

namespace plugin::api {
namespace rest = sdk::common::rest;

SharedToken::SharedToken(std::string token, std::function<sdk::common::Result<std::string>()> refresh)
    : token_(std::move(token)), refresh_(std::move(refresh)) {}

std::string SharedToken::Current() const {
  std::lock_guard lock(mu_);
  return token_;
}

sdk::common::Result<std::string> SharedToken::Renew(const std::string& rejected) {
  // The lock is held while the token service is asked, so that the requests
  // failed by one expired token wait for a single refresh.
  std::lock_guard lock(mu_);
  // Tested before the comparison, so once a refresh has failed even a caller holding an outdated
  // token gets that error.
  if (failed_) return sdk::common::Fail(failed_);
  // If two requests carrying A both get a 401, the first call turns A into B; the second finds
  // that A differs from B and returns B without a refresh.
  if (rejected != token_) return token_;
  sdk::common::Result<std::string> token = refresh_();
  if (!token) {
    failed_ = token.error();
    return token;
  }
  token_ = *token;
  return token;
}

ClientResult sendWithRefresh(rest::Client& client, const rest::Request& request,
                             const rest::BodyTarget& result, const TokenRefresher& refresh,
                             const ErrorHandler& onError) {
  rest::DoResult attempt = client.Do(request, result);
  if (attempt.Response && attempt.Response->StatusCode == 401) {
    sdk::common::Result<std::string> token = refresh(client.DefaultHeader.Get("Authorization"));
    if (!token) {
      return {std::move(*attempt.Response),
              sdk::common::NewError(i18n::T("Login expired. Use 'sk login' to relogin and try again.\n"))};
    }
    client.DefaultHeader.Set("Authorization", *token);
    attempt = client.Do(request, result);
  }
  ClientResult out{attempt.Response ? std::move(*attempt.Response) : rest::HTTPResponse{},
                   std::move(attempt.Err)};
  if (auto answer = sdk::common::As<rest::ErrorResponse>(out.Err)) {
    // The error's text is the body; moving it keeps a large error answer from being held three times.
    out.Err = onError(ErrorResponse{answer->StatusCode, std::move(out.Response.Body)});
  }
  return out;
}

}  // namespace plugin::api
