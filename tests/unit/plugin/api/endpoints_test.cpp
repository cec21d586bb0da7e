/*
 * Checks the text rules that turn a configured address into the endpoint of a service, each with a
 * table of inputs and expected results. The first three tests call plain functions on strings; the
 * last one covers the choice of the catalog address, which also reads an environment variable and
 * the context.
 */
#include "plugin/api/endpoints.h"

#include "support/fake_context.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

namespace plugin::api {
namespace {

TEST(NormalizeEndpoint, Cases) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"console.region1.example.test/", "https://console.region1.example.test"},
      {"http://h//", "http://h/"},  // only one slash is dropped
      {"https://console.example.test", "https://console.example.test"},
      {"", "https://"},
      {"host:8443/path", "https://host:8443/path"},
      {"ftp://h/", "ftp://h"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeEndpoint(c.in), c.want) << c.in;
}

TEST(EndpointOfSubdomain, Cases) {
  struct Case {
    std::string endpoint, subdomain, want;
  };
  // Only the first label of the host changes: in api.region1.example.test:8443/x the "api" is
  // replaced, and the port and path stay. A host without a dot, such as gateway, has no domain to
  // keep and is returned unchanged.
  const Case cases[] = {
      {"https://api.region1.example.test", "console", "https://console.region1.example.test"},
      {"api.region1.example.test:8443/x", "provision-catalog",
       "provision-catalog.region1.example.test:8443/x"},
      {"http://api.example.test/a.b", "resource-catalog", "http://resource-catalog.example.test/a.b"},
      {"http://gateway:8080", "console", "http://gateway:8080"},
      {"", "console", ""},
      // A scheme with no label behind it is part of the first label; a dot
      // with nothing after it is no domain.
      {"http://.example.test", "console", "console.example.test"},
      {".api.example.test", "console", ".console.example.test"},
      {"https://api.", "console", "https://api."},
      {"a..b", "console", "console..b"},
      // The subdomain is literal text, even where it looks like a group reference.
      {"https://api.example.test", "a\\1b", "https://a\\1b.example.test"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(endpointOfSubdomain(c.endpoint, c.subdomain), c.want) << c.endpoint << " " << c.subdomain;
}

TEST(HostIsIPAddress, Cases) {
  struct Case {
    std::string endpoint;
    bool want;
  };
  // User info, port, path and query are set aside before the host is judged. It then needs exactly
  // four numbers of at most 255, or a bracketed IPv6 address; an address that appears only in the
  // path does not count.
  const Case cases[] = {
      {"https://10.0.0.5", true},
      {"10.0.0.5:8443/v2", true},
      {"https://user:pw@192.168.1.20:443/x?y", true},
      {"http://[fe80::1]:8080", true},
      {"https://api.region1.example.test", false},
      {"https://10.0.0.5.example.test", false},
      {"https://10.0.0", false},
      {"https://10.0.0.256", false},
      {"https://1.2.3.4.5", false},
      {"https://10..0.5", false},
      {"https://api.example.test/10.0.0.5", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(hostIsIPAddress(c.endpoint), c.want) << c.endpoint;
}

TEST(ResourceCatalogEndpoint, ByVariableCloudAndAPIEndpoint) {
  struct Case {
    // Null leaves the variable unset and "" sets it to nothing; both have to give the same result.
    const char* env;
    std::string cloud, api, want;
  };
  // The order of choice is the variable, then the two known cloud names, then the API endpoint
  // with its first label replaced. With no endpoint either, the result is empty.
  const Case cases[] = {
      {"https://mine.example.test", "skyloft", "https://api.r1.example.test", "https://mine.example.test"},
      {"", "skyloft", "https://api.r1.example.test", std::string(ProductionResourceCatalogEndpoint)},
      {nullptr, "staging", "https://api.r1.example.test", std::string(StagingResourceCatalogEndpoint)},
      {nullptr, "yq", "https://api.r1.example.test", "https://resource-catalog.r1.example.test"},
      {nullptr, "", "api.r1.example.test:8443/x", "resource-catalog.r1.example.test:8443/x"},
      {nullptr, "", "", ""},
  };
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so the value of one case cannot reach the next.
    support::ScopedEnv env("RESOURCE_CATALOG_ENDPOINT",
                           c.env ? support::ScopedEnv::Value(c.env) : std::nullopt);
    support::PublicCloudContext context;
    context.cloud_name = c.cloud;
    context.api_endpoint = c.api;
    EXPECT_EQ(ResourceCatalogEndpoint(context), c.want) << c.cloud << " " << c.api;
  }
}

}  // namespace
}  // namespace plugin::api
