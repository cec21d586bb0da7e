/*
 * Keeps the script of a fake service and checks it against the requests that came in. On files a
 * handler under method and path; Answer records the request, looks up that exact pair and counts
 * the use, and Verify turns leftovers into test failures in strict mode. The maps and lists are
 * shared between threads under one mutex, which is not recursive.
 */
#include "support/stubs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace support {
namespace {

std::string Lower(std::string s) {
  // tolower is undefined for negative values, hence the cast to unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
  std::vector<std::string> values = HeaderValues(name);
  return values.empty() ? std::string() : values.front();
}

std::vector<std::string> RecordedRequest::HeaderValues(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& [k, v] : Headers) {
    if (Lower(k) == Lower(name)) out.push_back(v);
  }
  return out;
}

void Stubs::On(const std::string& method, const std::string& path, ScriptedResponse response) {
  On(method, path, [response](const RecordedRequest&) { return response; });
}

void Stubs::On(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mu_);
  handlers_[{method, path}] = std::move(handler);
  // Scripting the same pair again replaces the handler but keeps its use count.
  uses_.try_emplace({method, path}, 0);
}

void Stubs::OnSequence(const std::string& method, const std::string& path,
                       std::vector<ScriptedResponse> responses) {
  // Shared because Answer copies the handler for each call; a position held by value would start
  // at 0 every time.
  auto state = std::make_shared<std::pair<std::vector<ScriptedResponse>, size_t>>(std::move(responses), 0);
  On(method, path, [state](const RecordedRequest&) {
    auto& [list, next] = *state;
    if (list.empty()) return Reply(404, "", "");
    // With two responses the index runs 0, 1, 1, 1; an empty list was answered above, so size() -
    // 1 cannot wrap.
    const ScriptedResponse& r = list[std::min(next, list.size() - 1)];
    ++next;
    return r;
  });
}

ScriptedResponse Stubs::Answer(const RecordedRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(mu_);
    requests_.push_back(request);
    auto it = handlers_.find({request.Method, request.Path});
    if (it != handlers_.end()) {
      // Copied so that it runs after the lock is released; a handler may then call On or Requests
      // without a deadlock.
      handler = it->second;
      ++uses_[it->first];
    } else {
      unscripted_.push_back(request.Method + " " + request.Path);
    }
  }
  return handler ? handler(request) : Reply(404, "", "");
}

std::vector<RecordedRequest> Stubs::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

RecordedRequest Stubs::LastRequest() const {
  std::lock_guard lock(mu_);
  if (requests_.empty()) {
    ADD_FAILURE() << "the fake service received no request";
    return {};
  }
  return requests_.back();
}

void Stubs::ClearRequests() {
  std::lock_guard lock(mu_);
  requests_.clear();
}

void Stubs::Verify() {
  if (!strict_) return;
  std::lock_guard lock(mu_);
  for (const std::string& request : unscripted_) ADD_FAILURE() << "unscripted request: " << request;
  unscripted_.clear();
  for (auto& [key, count] : uses_) {
    if (count != 0) continue;
    ADD_FAILURE() << "stub never used: " << key.first << " " << key.second;
    count = 1;  // reported once
  }
}

}  // namespace support
