#pragma once

#include "sdk/common/error.h"
#include "sdk/common/json/decode.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace plugin::api {

// Decodes one element of a page's "resources" into a record.
template <typename T>
using ResourceDecoder = std::function<sdk::common::Error(const nlohmann::json& element, T& out)>;

// Receives the decoded elements in order; returns false to end the walk at
// once (no further element or page).
template <typename T>
using ResourceCallback = std::function<bool(T&& element)>;

// Where a page walker puts the elements of each page: first all of them are
// decoded, then they are handed to the caller, so that nothing of a page
// that does not decode is handed out.
class ResourceSink {
 public:
  virtual ~ResourceSink() = default;
  // Decodes the elements of one page, replacing those of the page before;
  // gives the error of the first element that does not decode, or the
  // RecordBudget's error when the page holds more than is left of it.
  virtual sdk::common::Error Decode(const std::vector<const nlohmann::json*>& elements) = 0;
  // Hands the decoded elements to the callback in order; false when the
  // callback asked to stop.
  virtual bool HandOut() = 0;
};

template <typename T>
class TypedResourceSink final : public ResourceSink {
 public:
  TypedResourceSink(const ResourceDecoder<T>& decode, const ResourceCallback<T>& callback)
      : decode_(decode), callback_(callback) {}

  sdk::common::Error Decode(const std::vector<const nlohmann::json*>& elements) override {
    items_.clear();
    if (sdk::common::Error err = sdk::common::json::RecordBudget::Charge(elements.size())) return err;
    items_.reserve(elements.size());
    for (const nlohmann::json* element : elements) {
      T item{};
      if (sdk::common::Error err = decode_(*element, item)) return err;
      items_.push_back(std::move(item));
    }
    return nullptr;
  }

  bool HandOut() override {
    for (T& item : items_)
      if (!callback_(std::move(item))) return false;
    return true;
  }

 private:
  const ResourceDecoder<T>& decode_;
  const ResourceCallback<T>& callback_;
  std::vector<T> items_;
};

// The addresses a page walk has read, so that a "next" leading back to one
// of them ends the walk instead of looping for ever.
class VisitedPages {
 public:
  // Notes the address of the page about to be read; an error when this walk
  // has read it already.
  sdk::common::Error Visit(const std::string& address) {
    if (seen_.insert(address).second) return nullptr;
    return sdk::common::NewError("paging stopped: the next page " + address +
                                 " was read before in this walk");
  }

 private:
  std::unordered_set<std::string> seen_;
};

}  // namespace plugin::api
