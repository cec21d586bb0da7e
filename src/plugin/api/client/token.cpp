#include "plugin/api/client/token.h"

namespace plugin::api::client {

Token::Token(std::string value, Refresh refresh, AfterFailure afterFailure)
    : value_(std::move(value)), refresh_(std::move(refresh)), afterFailure_(afterFailure) {}

std::string Token::Current() const {
  std::lock_guard lock(mu_);
  return value_;
}

sdk::common::Result<std::string> Token::Renew(const std::string& rejected) {
  // The lock is held while the token service is asked, so that the requests
  // failed by one expired token wait for a single refresh.
  std::lock_guard lock(mu_);
  if (failed_) return sdk::common::Fail(failed_);
  if (rejected != value_) return value_;
  sdk::common::Result<std::string> renewed = refresh_();
  if (!renewed) {
    if (afterFailure_ == AfterFailure::Keep) failed_ = renewed.error();
    return renewed;
  }
  value_ = *renewed;
  return renewed;
}

}  // namespace plugin::api::client
