/*
 * Checks query and target escaping, URL parsing, origins, path cleaning, reference resolution and
 * header names. Most tests are tables: each row holds an input and its expected text, and one loop
 * runs them all. Parsed URLs are checked field by field and also through String and RequestURI,
 * which build text from those fields. Base URLs known to be valid are dereferenced at once, while
 * inputs meant to fail are tested for an error first.
 */
#include "sdk/common/rest/url.h"

#include "sdk/common/rest/header.h"

#include <gtest/gtest.h>

namespace sdk::common::rest {
namespace {

TEST(RestEncoding, EscapesQueryTextAndParsesItBack) {
  EXPECT_EQ(QueryEscape("aZ09-_.~ +/&=?%\xc3\xa9"), "aZ09-_.~+%2B%2F%26%3D%3F%25%C3%A9");
  EXPECT_EQ(*QueryUnescape("a+b%2Fc%c3%A9"), "a b/c\xc3\xa9");
  // An escape needs two hex digits after the percent sign: the first input ends after one, the
  // second has letters that are not hex.
  EXPECT_FALSE(QueryUnescape("bad%2"));
  EXPECT_FALSE(QueryUnescape("bad%zz"));

  // Three pieces are dropped without failing the rest: the empty one between the ampersands, the
  // bad escape and the one holding a semicolon. The repeated key a keeps both values in order, and
  // flag, without an equals sign, gets an empty value.
  Values v = ParseQuery("b=2&a=1&&a=&flag&bad=%zz&semi;colon=1&c=x+y");
  EXPECT_EQ(v, (Values{{"a", {"1", ""}}, {"b", {"2"}}, {"c", {"x y"}}, {"flag", {""}}}));
  // Encoding sorts by key and writes an equals sign for flag too, so the text differs from the
  // input although the values are the same.
  EXPECT_EQ(EncodeValues(v), "a=1&a=&b=2&c=x+y&flag=");
}

TEST(RestEncoding, ParsesURLsAsWritten) {
  Result<URL> u = ParseURL("https://user@host.example:8443/a%2Fb/c?x=1#frag");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->Scheme, "https");
  EXPECT_EQ(u->Host, "host.example:8443");
  EXPECT_EQ(u->Path, "/a%2Fb/c");
  EXPECT_EQ(u->RequestURI(), "/a%2Fb/c?x=1");
  // String is built from the fields at the time of the call, so a changed RawQuery shows up in it,
  // between the path and the fragment.
  u->RawQuery = "y=2";
  EXPECT_EQ(u->String(), "https://user@host.example:8443/a%2Fb/c?y=2#frag");
  EXPECT_EQ(ParseURL("http://h")->RequestURI(), "/");

  EXPECT_EQ(ErrorText(ParseURL("http://h/\x7f").error()),
            "parse \"http://h/\x7f\": invalid control character in URL");
  EXPECT_FALSE(ParseURL("http://bad host/"));
  EXPECT_FALSE(ParseURL(":nothing"));
}

TEST(RestEncoding, OriginIsSchemeHostAndPortWhateverTheSpelling) {
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"HTTP://Host.Example/a", "http://host.example:80/b?q", true},
      {"Https://h:443", "https://user@H/", true},
      {"https://[::1]:8443/a", "HTTPS://[::1]:8443", true},
      {"https://[::1]/", "https://[::1]:443/", true},
      {"http://h/", "https://h/", false},
      {"http://h:8080/", "http://h/", false},
      {"http://h.example/", "http://h.example.evil/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Origin(*ParseURL(c.a)) == Origin(*ParseURL(c.b)), c.same) << c.a << " " << c.b;
  }
  EXPECT_EQ(Origin(*ParseURL("HTTPS://Host:8443/x")), "https://host:8443");
  EXPECT_EQ(ParseURL("HTTP://h/p")->String(), "http://h/p");
}

TEST(RestEncoding, EscapesRequestTargets) {
  // Unlike QueryEscape, this leaves an existing "%2F" alone instead of making it "%252F", and
  // keeps the separators of path and query.
  EXPECT_EQ(EscapeTarget("/a b/%2F\"<>\\^`{|}\x7f\xc3\xa9?q=1&r=/"),
            "/a%20b/%2F%22%3C%3E%5C%5E%60%7B%7C%7D%7F%C3%A9?q=1&r=/");
}

TEST(CleanPath, Cases) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"", "/"},
      {"a//b/", "/a/b"},
      {"services/x/", "/services/x"},
      {"/a/./b/../c", "/a/c"},
      {"../../x", "/x"},
      {"/", "/"},
      {"/v2/brokers?page=2", "/v2/brokers?page=2"},
      {"/v2/brokers/?q=a//b", "/v2/brokers/?q=a/b"},  // the query is cleaned too
  };
  // In the last row the slash before the question mark stays because "?q=a" counts as the next
  // path segment.
  for (const Case& c : cases) EXPECT_EQ(cleanPath(c.in), c.want) << c.in;
}

TEST(ResolveReference, FollowsURLReferenceRules) {
  struct Case {
    std::string base, ref, want;
  };
  const Case cases[] = {
      {"http://h:1/a/b?x=1", "c?y=2", "http://h:1/a/c?y=2"},
      {"http://h:1/a/b?x=1", "/c", "http://h:1/c"},
      {"http://h:1/a/b?x=1", "?y=2", "http://h:1/a/b?y=2"},
      {"http://h:1/a/b?x=1", "../c", "http://h:1/c"},
      {"http://h:1/a/b", "https://o:2/p?q=1", "https://o:2/p?q=1"},
      {"http://h:1/a/b", "//o:2/p", "http://o:2/p"},
      {"http://h:1/a/b?x=1#f", "", "http://h:1/a/b?x=1"},
      {"http://h:1/a/b/", "./", "http://h:1/a/b/"},
      {"http://h:1/a/b", "c/..", "http://h:1/a/"},
      {"http://h:1/a/b", "../../..", "http://h:1/"},
      {"http://h:1/a", "x//y/./", "http://h:1/x//y/"},
      {"http://h:1", "p", "http://h:1/p"},
  };
  for (const Case& c : cases) {
    // For "c?y=2" on "/a/b?x=1" the last segment b gives way to c and the base's query is dropped.
    // An empty reference keeps the base's query but loses its fragment.
    Result<URL> got = ResolveReference(*ParseURL(c.base), c.ref);
    ASSERT_TRUE(got) << c.ref;
    EXPECT_EQ(got->String(), c.want) << c.base << " + " << c.ref;
  }
  EXPECT_FALSE(ResolveReference(*ParseURL("http://h/"), "http://bad host/"));
  EXPECT_EQ(ResolveReference(*ParseURL("http://h/"), "a%2Fb%41")->String(), "http://h/a%2Fb%41");
}

TEST(ResolveReference, MalformedReferencesAreParseErrors) {
  struct Case {
    std::string ref, error;
  } cases[] = {
      {"%zz", R"(parse "%zz": invalid URL escape "%zz")"},
      {"/p/a%4", R"(parse "/p/a%4": invalid URL escape "%4")"},
      {"http://[::1", R"(parse "http://[::1": missing ']' in host)"},
  };
  for (const Case& c : cases) {
    Result<URL> got = ResolveReference(*ParseURL("http://h/a"), c.ref);
    ASSERT_FALSE(got) << c.ref;
    // The message quotes the reference as it was passed in, not the base or a joined URL.
    EXPECT_EQ(got.error()->Error(), c.error);
  }
}

TEST(RestHeader, NamesAreCanonical) {
  EXPECT_EQ(CanonicalHeaderKey("content-TYPE"), "Content-Type");
  EXPECT_EQ(CanonicalHeaderKey("x-auth-token"), "X-Auth-Token");
  EXPECT_EQ(CanonicalHeaderKey("bad name"), "bad name");
  Header h;
  h.Add("accept-language", "de");
  h.Add("Accept-Language", "en");
  h.Set("ACCEPT", "a");
  EXPECT_EQ(h.Values("Accept-language"), (std::vector<std::string>{"de", "en"}));
  EXPECT_EQ(h.Get("accept"), "a");
  // Set replaces both values added above, whichever spelling of the name they were added under.
  h.Set("accept-language", "fr");
  EXPECT_EQ(h.Values("Accept-Language"), std::vector<std::string>{"fr"});
  EXPECT_FALSE(h.Has("Missing"));
}

}  // namespace
}  // namespace sdk::common::rest
