/*
 * Reads the two page layouts and works out where a walk goes next. A reader takes the link and the
 * element count from the envelope and has the sink decode the elements; handing them out is left
 * to the walker, after the reader has succeeded. FollowReference turns a link into the next
 * PageAddress for formats whose links are URL references.
 */
#include "plugin/api/client/paging.h"

#include "plugin/i18n/t.h"

#include <nlohmann/json.hpp>

namespace plugin::api::client {
namespace rest = sdk::common::rest;
using sdk::common::Error;
using sdk::common::NewError;

namespace {

// The elements of a "resources" array, pointing into the parsed answer so
// that they are decoded while it is there rather than from a copy.
std::vector<const nlohmann::json*> elementsOf(const nlohmann::json& list) {
  // The pointers are valid only as long as `list` itself, so they must be used before the parsed
  // answer goes away.
  std::vector<const nlohmann::json*> elements;
  elements.reserve(list.size());
  for (const nlohmann::json& element : list) elements.push_back(&element);
  return elements;
}

Error parsingError(std::string_view why) {
  return NewError(i18n::T("Error parsing JSON") + ": " + std::string(why));
}

Error readCatalogPage(const nlohmann::json& value, ResourceSink& sink, Page& out) {
  namespace json = sdk::common::json;
  // A null page has no "resources" either.
  const nlohmann::json* resources = nullptr;
  if (!value.is_null()) {
    if (!value.is_object()) return NewError("cannot decode a page from a JSON " + json::KindName(value));
    if (const nlohmann::json* next = json::Field(value, "next_url"); next && !next->is_null()) {
      if (!next->is_string()) return NewError("next_url: expected a string, got " + json::KindName(*next));
      out.Next = next->get<std::string>();
    }
    resources = json::Field(value, "resources");
  }
  // This is the absent key or the null page; a "resources" that is present but null gives a
  // non-null pointer and passes as an empty list.
  if (!resources) return parsingError("the page has no resources");
  std::vector<const nlohmann::json*> elements;
  if (resources->is_array()) {
    elements = elementsOf(*resources);
  } else if (!resources->is_null()) {
    return parsingError("resources: expected an array, got " + json::KindName(*resources));
  }
  out.Count = elements.size();
  if (Error err = sink.Decode(elements)) {
    // Kept as it is because parsingError would reduce it to text and lose the type callers can
    // test for.
    if (sdk::common::As<json::TooLargeError>(err)) return err;
    return parsingError(err->Error());
  }
  return nullptr;
}

Error readResourceCatalogPage(const nlohmann::json& page, ResourceSink& sink, Page& out) {
  namespace json = sdk::common::json;
  json::RecordDecoder d(page, "PaginatedResource");
  d.Str("next", out.Next);
  const nlohmann::json* resources = json::Field(page, "resources");
  if (!resources) return NewError("cannot decode PaginatedResource.resources: the page has no resources");
  std::vector<const nlohmann::json*> elements;
  if (!resources->is_null()) {
    if (!resources->is_array()) {
      return NewError("cannot decode JSON " + json::KindName(*resources) +
                      " into field PaginatedResource.resources");
    }
    elements = elementsOf(*resources);
  }
  out.Count = elements.size();
  if (Error err = sink.Decode(elements)) return err;
  // A problem the decoder met with "next" comes out only here, so an error in "resources" takes
  // precedence. The elements are decoded by then, but the walker hands out nothing when the reader
  // fails.
  return d.error();
}

}  // namespace

// The second value is EmptyPageEnds. Given "resources": [] and a next link, a walk with
// kCatalogPages goes on to that link, while one with kResourceCatalogPages stops there.
const PageFormat kCatalogPages{readCatalogPage, false, PageFormat::Link::PathOnEndpoint};
const PageFormat kResourceCatalogPages{readResourceCatalogPage, true,
                                       PageFormat::Link::ReferenceOnSameOrigin};

rest::Request PageAddress::Get() const {
  if (Parsed) return rest::NewRequest("GET", *Parsed);
  return rest::NewRequest("GET", Text);
}

sdk::common::Result<PageAddress> FollowReference(const PageAddress& current, std::string_view next) {
  using sdk::common::Fail;
  sdk::common::Result<rest::URL> base = current.Parsed ? *current.Parsed : rest::ParseURL(current.Text);
  if (!base) return Fail(base.error());
  // From a page at "/v1/list?offset=0", the reference "?offset=50" gives "/v1/list?offset=50" on
  // the same host, whereas "//other/list" names another host and is refused below. As each step is
  // checked against the page just read, the walk stays on the origin it began with.
  sdk::common::Result<rest::URL> resolved = rest::ResolveReference(*base, next);
  if (!resolved) return Fail(resolved.error());
  // The next page is asked for with the user's token, which must not go to
  // a server the catalog merely names.
  if (rest::Origin(*resolved) != rest::Origin(*base)) {
    return Fail(NewError("paging stopped: the next page " + resolved->String() + " is not on " +
                         base->Scheme + "://" + base->Authority));
  }
  // The text is taken before the URL is moved into the result.
  std::string text = resolved->String();
  return PageAddress{std::move(text), std::move(*resolved)};
}

}  // namespace plugin::api::client
