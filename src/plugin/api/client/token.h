#pragma once

#include "sdk/common/error.h"

#include <functional>
#include <mutex>
#include <string>

namespace plugin::api::client {

// The Authorization value of a catalog client: the stored token that its
// requests carry, and its renewal after a 401 answer. The clients that send
// from several threads at once share one, so that an expired token is
// renewed once for all the requests that it failed.
class Token {
 public:
  // Asks the token service for a new token and stores it; gives the new
  // Authorization value or the refresh error.
  using Refresh = std::function<sdk::common::Result<std::string>()>;

  // What a failed refresh leaves behind.
  enum class AfterFailure {
    // The next 401 asks the token service again (a client of its own, whose
    // calls come one after another).
    AskAgain,
    // Every later renewal gives the same error without asking again (a token
    // shared by the requests of several threads).
    Keep,
  };

  Token(std::string value, Refresh refresh, AfterFailure afterFailure);

  // The value requests carry now; empty when nothing is stored.
  std::string Current() const;

  // The value to retry with after a 401 to a request that carried
  // `rejected`. When `rejected` is still the current value the token is
  // refreshed (other callers wait for that refresh and take its outcome);
  // when another caller has replaced it since, the newer value at once.
  sdk::common::Result<std::string> Renew(const std::string& rejected);

 private:
  mutable std::mutex mu_;
  std::string value_;
  sdk::common::Error failed_;
  const Refresh refresh_;
  const AfterFailure afterFailure_;
};

}  // namespace plugin::api::client
