#pragma once

#include <string>
#include <string_view>

namespace plugin::helpers {

// The endpoint without one trailing "/", with "https://" put in front when
// it holds no "://" anywhere. An empty endpoint becomes "https://".
std::string NormalizeEndpoint(std::string_view endpoint);

// The address of a sibling service: the first label of the endpoint's host
// is replaced by `subdomain`; a scheme, port and path stay as they are. An
// endpoint whose host has no dot comes back unchanged, an empty one empty.
// No scheme is added (see NormalizeEndpoint).
std::string endpointOfSubdomain(std::string_view endpoint, std::string_view subdomain);

}  // namespace plugin::helpers
