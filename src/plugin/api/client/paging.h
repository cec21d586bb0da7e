#pragma once

#include "sdk/common/error.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/rest/request.h"
#include "sdk/common/rest/url.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace plugin::api::client {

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

// The address of one page of a walk: the text it is known by (and noted
// by VisitedPages under) and, where the walk parsed or resolved it itself,
// the parsed URL, which the request then takes as it is.
struct PageAddress {
  std::string Text;
  std::optional<sdk::common::rest::URL> Parsed;

  // The GET of this page.
  sdk::common::rest::Request Get() const;
};

// What the envelope of one page gave.
struct Page {
  std::string Next;       // the link to the next page; empty on the last
  std::size_t Count = 0;  // the elements it held
};

// How a service lays out its paged lists; a walk reads every page through
// one of these.
struct PageFormat {
  // Reads the envelope of one page and has `sink` decode its elements;
  // gives the error that ends the walk.
  sdk::common::Error (*Read)(const nlohmann::json& page, ResourceSink& sink, Page& out);
  // Whether a page without elements ends the walk even when it links on.
  bool EmptyPageEnds;
  enum class Link {
    // The next link is a path (with query) on the client's endpoint.
    PathOnEndpoint,
    // The next link is a URL reference, resolved against the page's own
    // address as a browser resolves a link, and it must stay on the page's
    // origin.
    ReferenceOnSameOrigin,
  };
  Link Next;
};

// The lists of the console and BSS catalog APIs: {"next_url": path,
// "resources": [...]}. A page whose "resources" is null is empty; a page
// without it, or an element that does not decode, gives "Error parsing
// JSON: <why>". An empty page does not end the walk.
extern const PageFormat kCatalogPages;

// The lists of the resource catalog: {"next": reference, "resources":
// [...]}. A page without "resources" or with a non-array there, and an
// element that does not decode, give the decoder's error. An empty or null
// "resources" ends the walk.
extern const PageFormat kResourceCatalogPages;

// The address of the page that `next` links to from `current`, by the
// ReferenceOnSameOrigin rule. Errors: a reference that does not resolve,
// and "paging stopped: the next page <url> is not on <scheme>://<host>" for
// one on another origin, which is never asked for with the user's token.
sdk::common::Result<PageAddress> FollowReference(const PageAddress& current, std::string_view next);

}  // namespace plugin::api::client
