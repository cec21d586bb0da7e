#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace sdk::skyloft::configuration {

// Bounds what a rewrite makes of a configuration file's values. `object` is
// the file's top-level object as read from `source`; each member whose
// indented form (as the writers of common/json/host_json.h give it, one
// level in) would be more than twice as long as its text in source, and
// 256 bytes more, is replaced by that text as a Verbatim value, which the
// writers give back as it was. Deep nesting (every level adds two spaces to
// each of its lines) and characters that are written as escapes would
// otherwise make a file many times larger at each rewrite. A source that is
// not one JSON object changes nothing.
void KeepGrowingValuesAsText(nlohmann::json& object, std::string_view source);

}  // namespace sdk::skyloft::configuration
