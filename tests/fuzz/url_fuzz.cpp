// Query encoding, path cleaning, URL parsing and reference resolution, and
// the escape of a name as one path segment.

#include "fuzz_input.h"

#include "plugin/api/escape.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rest = sdk::common::rest;
  const std::string_view text = fuzz::Text(data, size);

  const std::string cleaned = rest::cleanPath(text);
  FUZZ_CHECK(rest::cleanPath(cleaned) == cleaned);

  auto unescaped = rest::QueryUnescape(rest::QueryEscape(text));
  FUZZ_CHECK(unescaped && *unescaped == text);
  (void)rest::EncodeValues(rest::ParseQuery(text));
  (void)rest::EscapeTarget(text);

  // One path segment: nothing that could end or leave it.
  const std::string segment = plugin::api::escape(text);
  FUZZ_CHECK(segment.find_first_of("/?#") == std::string::npos);
  FUZZ_CHECK(rest::cleanPath("/a/" + segment) == "/a/" + segment || segment.empty());

  const std::vector<std::string> parts = fuzz::Split(text);
  if (auto base = rest::ParseURL(parts[0])) {
    (void)base->String();
    (void)base->RequestURI();
    if (parts.size() > 1) {
      if (auto resolved = rest::ResolveReference(*base, parts[1])) (void)resolved->String();
    }
  }

  const std::string excerpt = rest::BodyExcerpt(text);
  FUZZ_CHECK(excerpt.size() <= text.size() + 64);
  return 0;
}
