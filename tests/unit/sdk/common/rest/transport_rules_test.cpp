// The rules every transport shares; the transports themselves are tested
// against real servers.
#include "sdk/common/rest/transport_rules.h"

#include "support/scoped_env.h"

#include <gtest/gtest.h>

namespace {

using namespace sdk::common::rest;

TEST(TransportRules, NoProxyMatchesNamesUnderAnEntryAndAddressesInANetwork) {
  const struct {
    const char* host;
    // Entries are separated by commas or white space, a tab included. A lone * matches every host,
    // but a * inside a name is no wildcard.
    const char* no_proxy;
    bool matches;
  } cases[] = {
      {"catalog.example.com", "example.com", true},
      {"catalog.example.com", ".example.com", true},
      {"CATALOG.Example.com.", "other.org, example.COM", true},
      {"example.com", ".example.com", true},
      {"badexample.com", "example.com", false},
      {"example.com", "catalog.example.com", false},
      {"anything", " * ", true},
      {"anything", "*.example.com", false},
      {"anything", "", false},
      {"10.1.2.3", "10.1.2.3", true},
      {"10.1.2.3", "10.0.0.0/8", true},
      {"11.1.2.3", "10.0.0.0/8", false},
      {"10.1.2.3", "10.1.2.0/24\t192.168.0.0/16", true},
      {"10.1.2.3", "0.0.0.0/0", true},
      {"10.1.2.3", "10.1.2.0/33", false},
      {"10.1.2.3", "10.1.2", false},
      {"::1", "[::1]", true},
      {"::1", "0:0:0:0:0:0:0:1", true},
      {"fe80::1", "::1", false},
      {"fe80::abcd", "[fe80::]/10", true},
      {"fe80::abcd", "fe80::/64", true},
      {"fe81::abcd", "fe80::/16", false},
      {"::ffff:10.1.2.3", "::ffff:10.0.0.0/104", true},
      {"10.1.2.3", "::ffff:10.1.2.3", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules::NoProxyMatches(c.host, c.no_proxy), c.matches) << c.host << " / " << c.no_proxy;
  }
}

// The result has 4 bytes for IPv4 and 16 for IPv6, highest byte first, or no value when the text
// is not exactly one address.
TEST(TransportRules, IPAddressBytes) {
  using Bytes = std::vector<unsigned char>;
  EXPECT_EQ(rules::IPAddress("127.0.0.1"), (Bytes{127, 0, 0, 1}));
  EXPECT_EQ(rules::IPAddress("::1"), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // Six groups are written, so the double colon stands for the two missing ones, four zero bytes.
  // Each group is padded on the left: 8 becomes 00 08 and 800 becomes 08 00.
  EXPECT_EQ(rules::IPAddress("2001:DB8::8:800:200c:417a"),
            (Bytes{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0x08, 0x08, 0, 0x20, 0x0c, 0x41, 0x7a}));
  // The dotted tail fills the last four bytes, and a mapped address keeps all 16 instead of
  // shrinking to 4.
  EXPECT_EQ(rules::IPAddress("::ffff:1.2.3.4"),
            (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 1, 2, 3, 4}));
  EXPECT_EQ(rules::IPAddress("1::"), (Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // In the list, 1:2:3:4:5:6:7::8 already has eight groups, which leaves none for the double colon
  // to replace. Brackets are refused here, although a no-proxy entry may carry them.
  for (const char* bad : {"", "localhost", "1.2.3", "1.2.3.256", "1.2.3.4.", "1:2:3:4:5:6:7", "1::2::3",
                          ":1::", "1:2:3:4:5:6:7:8:9", "12345::", "::1:", "1:2:3:4:5:6:7::8", "[::1]"}) {
    EXPECT_EQ(rules::IPAddress(bad), std::nullopt) << bad;
  }
}

TEST(TransportRules, ProxyChoiceByScheme) {
  // Each unset comes before the set of its other spelling: on Windows the
  // two spellings are one variable.
  support::ScopedEnv env{{"https_proxy", std::nullopt},
                         {"HTTPS_PROXY", "http://secure-proxy:3128"},
                         {"HTTP_PROXY", std::nullopt},
                         {"http_proxy", "http://plain-proxy:3128"},
                         {"NO_PROXY", std::nullopt},
                         {"no_proxy", "internal.example"},
                         {"REQUEST_METHOD", std::nullopt}};
  const struct {
    const char* url;
    // Empty means a direct connection. Loopback hosts get one without being listed in no_proxy,
    // and the port in the URL plays no part in the match.
    const char* proxy;
  } cases[] = {
      {"https://catalog.example.com/x", "http://secure-proxy:3128"},
      {"http://catalog.example.com/x", "http://plain-proxy:3128"},
      {"https://api.internal.example:8443/x", ""},
      {"https://127.0.0.1:8443/x", ""},
      {"http://localhost/x", ""},
      {"http://[::1]:80/x", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules::ProxyFor(*ParseURL(c.url)), c.proxy) << c.url;
  }
}

// Checked by every transport before anything is sent: a line break would
// start another header, a NUL would cut the header short in a library that
// takes C strings.
TEST(TransportRules, HeaderFieldsWithLineBreaksOrNULAreRefused) {
  using namespace std::string_literals;
  const struct {
    // These are std::string because a C string would end at the NUL that some rows contain. The
    // expected errors quote the field's name but not its value.
    std::string name, value, error;  // "" for none
  } cases[] = {
      {"Authorization", "bearer abc", ""},
      {"Accept-Language", "", ""},
      {"Authorization", "bearer a\r\nX-Evil: 1", "net/http: invalid header field value for \"Authorization\""},
      {"Authorization", "bearer a\nb", "net/http: invalid header field value for \"Authorization\""},
      {"Accept-Language", "en\0US"s, "net/http: invalid header field value for \"Accept-Language\""},
      {"X-A\0B"s, "v", "net/http: invalid header field name \"X-A\0B\""s},
      {"X A", "v", "net/http: invalid header field name \"X A\""},
  };
  for (const auto& c : cases) {
    HTTPRequest r;
    r.Method = "GET";
    r.URL = *ParseURL("https://127.0.0.1/x");
    r.Header.Add(c.name, c.value);
    sdk::common::Error err = rules::Validate(r);
    // A null error means the request was accepted, which the table writes as an empty string.
    EXPECT_EQ(err ? err->Error() : "", c.error) << c.name;
  }
}

TEST(AnswerReader, HeadLinesLoseTheirSpacesTabsAndLineEndsOnly) {
  rules::AnswerReader reader(1 << 16);
  ASSERT_TRUE(reader.HeaderLine("HTTP/1.1  200 OK \r\n"));
  // The name is trimmed as well as the value, while the space between the two words stays. The
  // lookup below uses another letter case and still finds the field.
  ASSERT_TRUE(reader.HeaderLine(" x-plain :\t one two \r\n"));
  // A vertical tab or a form feed is part of the value, not white space.
  ASSERT_TRUE(reader.HeaderLine("X-Odd: \v kept \f\r\n"));
  const HTTPResponse& r = reader.Response();
  EXPECT_EQ(r.Proto, "HTTP/1.1");
  EXPECT_EQ(r.Status, "200 OK");
  EXPECT_EQ(r.StatusCode, 200);
  EXPECT_EQ(r.Header.Get("X-Plain"), "one two");
  EXPECT_EQ(r.Header.Get("X-Odd"), "\v kept \f");
}

}  // namespace
