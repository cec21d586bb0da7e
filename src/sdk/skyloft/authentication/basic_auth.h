#pragma once

#include <string>
#include <string_view>

namespace sdk::skyloft::authentication {

// Base64 in the standard alphabet with '=' padding.
std::string Base64Encode(std::string_view data);

// "Basic " and the base64 of "<id>:<secret>".
std::string BasicAuthorization(std::string_view id, std::string_view secret);

}  // namespace sdk::skyloft::authentication
