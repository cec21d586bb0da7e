#pragma once

// Small builders of JSON answers shared by the sandbox's services.

#include "platform.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

template <typename J>
Response JSONAnswer(int status, const J& body) {
  Response r;
  r.Status = status;
  r.Body = body.dump();
  return r;
}

// The error body of the console API and the BSS catalog API.
inline Response CatalogError(int status, std::string message) {
  return JSONAnswer(status, nlohmann::json{{"statusCode", status}, {"message", std::move(message)}});
}

// The error body of the resource catalog.
inline Response ResourceCatalogError(int status, std::string message) {
  return JSONAnswer(status, nlohmann::json{{"code", status}, {"message", std::move(message)}});
}

// The first value of a query parameter or form field, or "".
std::string First(const sdk::common::rest::Values& values, const std::string& name);

// The path split at '/', each segment unescaped; empty segments dropped.
std::vector<std::string> SplitPath(std::string_view path);

// Query values encoded in the REST layer's form, names sorted.
std::string EncodeQuery(const sdk::common::rest::Values& values);

}  // namespace sandbox
