#include "plugin/helpers/fetch_ahead.h"

#include "sdk/common/env/env.h"

namespace plugin::helpers {

int parseMaxConnections(std::optional<std::string_view> text) {
  if (!text || text->empty()) return kDefaultMaxConnections;
  int n = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return kDefaultMaxConnections;
    // Past the cap the value no longer matters; stopping here keeps long numbers from overflowing.
    if (n <= kMostConnections) n = n * 10 + (c - '0');
  }
  if (n == 0) return kDefaultMaxConnections;
  return n > kMostConnections ? kMostConnections : n;
}

int MaxConnections() {
  std::optional<std::string> value = sdk::common::env::Lookup("OFFERKEEP_MAX_CONNECTIONS");
  return parseMaxConnections(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

}  // namespace plugin::helpers
