#include "sdk/plugin/plugin_config_store.h"

#include "sdk/common/json/decode.h"
#include "sdk/common/json/host_json.h"
#include "sdk/common/json/tokenizer.h"
#include "sdk/common/strings/from_chars.h"
#include "sdk/common/strings/strings.h"
#include "sdk/i18n/i18n.h"
#include "sdk/plugin/configuration_errors.h"
#include "sdk/skyloft/configuration/disk_persistor.h"
#include "sdk/skyloft/configuration/kept_text.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace sdk::plugin {
namespace {
using nlohmann::json;

// Numbers are kept as 64-bit reals, whatever form they came in.
json Normalize(const json& v) {
  // Integers become reals at any depth, so {"a": [1, 2]} is held as {"a": [1.0, 2.0]}. Loading and
  // setting both pass through here, so a number reads the same before and after a restart.
  switch (v.type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return json(v.get<double>());
    case json::value_t::array: {
      json out = json::array();
      for (const json& e : v) out.push_back(Normalize(e));
      return out;
    }
    case json::value_t::object: {
      json out = json::object();
      for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = Normalize(it.value());
      return out;
    }
    default:
      return v;
  }
}

// The settings as the persistor sees them: one JSON object.
class pluginData : public skyloft::configuration::DataInterface {
 public:
  // Holds a reference, not a copy: Load fills and Save reads the map owned by pluginConfig. An
  // instance is made on the stack for one call and must not outlive that map.
  explicit pluginData(json& map) : map_(map) {}

  common::Result<std::string> Marshal() override { return common::json::MarshalIndent(map_); }

  common::Error Unmarshal(std::string_view bytes) override {
    auto parsed = common::json::ParseKeeping(bytes);
    if (!parsed) return parsed.error();
    if (!parsed->is_object()) {
      return common::NewError("cannot decode JSON " + common::json::KindName(*parsed) +
                              " into plugin config");
    }
    skyloft::configuration::KeepGrowingValuesAsText(*parsed, bytes);
    for (auto it = parsed->begin(); it != parsed->end(); ++it) map_[it.key()] = Normalize(it.value());
    return nullptr;
  }

 private:
  json& map_;
};

// Lists and objects have no string form here and give nullopt, which becomes a type error in
// Typed.
std::optional<std::string> toString(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      // Reached for null elements of a list or a map, which read as empty strings. A null directly
      // under the key never gets here, because Typed answers it with the fallback.
      return std::string();
    case json::value_t::boolean:
      return std::string(v.get<bool>() ? "true" : "false");
    case json::value_t::number_float:
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return common::json::FormatDecimal(v.get<double>());
    case json::value_t::string:
      return v.get<std::string>();
    default:
      return std::nullopt;
  }
}

std::optional<bool> toBool(const json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (!v.is_string()) return std::nullopt;
  return common::strings::ParseBool(v.get_ref<const std::string&>());
}

// A 64-bit signed integer: optional sign, then decimal digits, 0x/0X and hex
// digits, or a leading 0 and octal digits.
std::optional<std::int64_t> ParseInt(std::string_view s) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // Digits must follow the prefix. "0x" alone fails this size test, goes on as octal and is
  // refused at the x. "-0x10" gives -16, "010" gives 8, and a lone "0" stays decimal.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (s.size() > 1 && s[0] == '0') {
    base = 8;
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // The largest magnitude allowed: 2^63 after a minus sign, 2^63 - 1 otherwise, since the negative
  // range reaches one further.
  const std::uint64_t limit = neg ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
  std::uint64_t n = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    if (d >= base) return std::nullopt;
    // Tests for overflow before multiplying, by solving n * base + d <= limit for n. For
    // "9223372036854775808" the last digit has n = 922337203685477580 against (limit - 8) / 10 =
    // 922337203685477579, so it is refused; with a minus sign the limit is one higher and the
    // value passes.
    if (n > (limit - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base)) return std::nullopt;
    n = n * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  // 2^63 does not fit in a signed 64-bit integer, so it cannot be converted first and negated
  // after; the minimum is returned directly.
  if (neg) return n == (std::uint64_t(1) << 63) ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(n);
  return std::int64_t(n);
}

// A 64-bit real: optional sign, digits with an optional fraction and
// exponent, or inf, infinity (optionally signed) or nan in any letter case.
// A value too large for 64 bits fails; one too small becomes zero.
std::optional<double> ParseFloat(std::string_view s) {
  bool neg = false;
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  if (common::strings::EqualFold(body, "inf") || common::strings::EqualFold(body, "infinity")) {
    return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (common::strings::EqualFold(s, "nan")) return std::numeric_limits<double>::quiet_NaN();

  const common::json::NumberText number = common::json::ReadNumber(body, 0);
  const std::string_view whole = number.whole, frac = number.fraction;
  if (whole.empty() && frac.empty()) return std::nullopt;
  if (number.exponentMark && number.exponentDigits.empty()) return std::nullopt;
  if (number.length != body.size()) return std::nullopt;
  const long long exp10 = number.Exponent();

  double value = 0;
  auto res = common::strings::FromChars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow fails; underflow reads as zero. The decimal order of the
    // first significant digit tells which one happened.
    long long order = 0;
    size_t nz = whole.find_first_not_of('0');
    if (nz != std::string_view::npos) {
      order = static_cast<long long>(whole.size() - 1 - nz) + exp10;
    } else {
      size_t fz = frac.find_first_not_of('0');
      order = -static_cast<long long>(fz == std::string_view::npos ? 0 : fz + 1) + exp10;
    }
    if (order >= 0) return std::nullopt;
    value = 0;
  } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return neg ? -value : value;
}

// Numbers are cut toward zero (2.9 gives 2, -2.9 gives -2) and held to the 64-bit limits. Strings
// go through ParseInt instead, where a fraction or an overflow is a failure, so "2.9" does not
// convert.
std::optional<std::int64_t> toInt(const json& v) {
  if (v.is_number()) {
    double d = std::trunc(v.get<double>());
    // As a 64-bit real this constant is rounded to 2^63, the first value that no longer fits. It
    // has to be caught before the cast, which is undefined for values out of range.
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  if (v.is_string()) return ParseInt(v.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<double> toFloat(const json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return ParseFloat(v.get_ref<const std::string&>());
  return std::nullopt;
}

// All or nothing: one element that does not convert fails the whole list. As integers, ["1", 2]
// gives 1 and 2, while ["1", "x"] gives nullopt.
template <typename T, typename Conv>
std::optional<std::vector<T>> toSlice(const json& v, Conv conv) {
  if (!v.is_array()) return std::nullopt;
  std::vector<T> out;
  out.reserve(v.size());
  for (const json& e : v) {
    std::optional<T> item = conv(e);
    if (!item) return std::nullopt;
    out.push_back(std::move(*item));
  }
  return out;
}

std::optional<std::map<std::string, std::string>> toMapStringMapString(const json& v) {
  if (!v.is_object()) return std::nullopt;
  std::map<std::string, std::string> out;
  for (auto it = v.begin(); it != v.end(); ++it) {
    std::optional<std::string> s = toString(it.value());
    if (!s) return std::nullopt;
    out.emplace(it.key(), std::move(*s));
  }
  return out;
}

common::Error TypeError(std::string_view key, std::string expected, const json& value) {
  return std::make_shared<PluginConfigTypeError>(std::string(key), std::move(expected), value);
}

// The getter pattern: no value gives the fallback; a value that does not
// convert gives a type error.
template <typename T, typename Conv>
common::Result<T> Typed(const json& v, std::string_view key, T fallback, const char* label, Conv conv) {
  // Null is tested before the converter runs. Otherwise toString would turn a missing value into
  // an empty string and GetStringWithDefault would lose its default.
  if (v.is_null()) return fallback;
  if (auto converted = conv(v)) return std::move(*converted);
  return common::Fail(TypeError(key, label, v));
}

}  // namespace

// The value is copied behind a shared pointer because the header only forward-declares the JSON
// type, which rules out a plain member. Copies of the error share it, and it does not change when
// the setting does.
PluginConfigTypeError::PluginConfigTypeError(std::string key, std::string expectedType,
                                             const nlohmann::json& value)
    : key_(std::move(key)),
      expectedType_(std::move(expectedType)),
      value_(std::make_shared<const json>(value)) {}

std::string PluginConfigTypeError::Error() const {
  return "plugin config: invalid type of value for key '" + key_ + "', expected type " + expectedType_ +
         ", but got " + common::json::KindName(*value_);
}

pluginConfig::pluginConfig(std::shared_ptr<skyloft::configuration::Persistor> persistor)
    : data_(std::make_unique<json>(json::object())), persistor_(std::move(persistor)) {}

// Defined here, where the JSON type is complete, as the unique_ptr to it needs for deletion.
pluginConfig::~pluginConfig() = default;

void pluginConfig::init() {
  std::call_once(initOnce_, [this] {
    pluginData pd(*data_);
    if (common::Error err = persistor_->Load(pd)) {
      WriteConfigurationErrorOutput(err);
      std::fprintf(stderr, "%s\n", err->Error().c_str());
      std::exit(1);
    }
  });
}

// Returns a copy, which stays valid once the lock is released. A missing key and a stored null
// both come back as null, so callers cannot tell them apart.
json pluginConfig::Get(std::string_view key) {
  std::shared_lock lock(lock_);
  init();
  auto it = data_->find(std::string(key));
  if (it == data_->end()) return json();
  // A setting kept as text is read into a value on each call, and the map goes on holding the text
  // so that later saves can write it back.
  if (common::json::IsVerbatim(*it)) {
    if (auto read = common::json::Resolve(*it)) return Normalize(*read);
  }
  return *it;
}

json pluginConfig::GetWithDefault(std::string_view key, const json& def) {
  json v = Get(key);
  return v.is_null() ? def : v;
}

// A key that holds null counts as absent.
bool pluginConfig::Exists(std::string_view key) { return !Get(key).is_null(); }

common::Result<std::string> pluginConfig::GetString(std::string_view key) {
  return Typed(Get(key), key, std::string(), "string", toString);
}
common::Result<std::string> pluginConfig::GetStringWithDefault(std::string_view key,
                                                                         std::string_view def) {
  return Typed(Get(key), key, std::string(def), "string", toString);
}
common::Result<bool> pluginConfig::GetBool(std::string_view key) {
  return Typed(Get(key), key, false, "bool", toBool);
}
common::Result<bool> pluginConfig::GetBoolWithDefault(std::string_view key, bool def) {
  return Typed(Get(key), key, def, "bool", toBool);
}
common::Result<std::int64_t> pluginConfig::GetInt(std::string_view key) {
  return Typed(Get(key), key, std::int64_t{0}, "int", toInt);
}
common::Result<std::int64_t> pluginConfig::GetIntWithDefault(std::string_view key,
                                                                       std::int64_t def) {
  return Typed(Get(key), key, def, "int", toInt);
}
common::Result<double> pluginConfig::GetFloat(std::string_view key) {
  return Typed(Get(key), key, 0.0, "float", toFloat);
}
common::Result<double> pluginConfig::GetFloatWithDefault(std::string_view key, double def) {
  return Typed(Get(key), key, def, "float", toFloat);
}
common::Result<std::vector<std::string>> pluginConfig::GetStringSlice(std::string_view key) {
  return Typed(Get(key), key, std::vector<std::string>{}, "string list",
               [](const json& v) { return toSlice<std::string>(v, toString); });
}
common::Result<std::vector<std::int64_t>> pluginConfig::GetIntSlice(std::string_view key) {
  return Typed(Get(key), key, std::vector<std::int64_t>{}, "int list",
               [](const json& v) { return toSlice<std::int64_t>(v, toInt); });
}
common::Result<std::vector<double>> pluginConfig::GetFloatSlice(std::string_view key) {
  return Typed(Get(key), key, std::vector<double>{}, "float list",
               [](const json& v) { return toSlice<double>(v, toFloat); });
}
// The elements are handed over as stored, with no conversion, so a list of mixed kinds is accepted
// here.
common::Result<json> pluginConfig::GetSlice(std::string_view key) {
  return Typed(Get(key), key, json::array(), "list",
               [](const json& v) { return v.is_array() ? std::optional<json>(v) : std::nullopt; });
}
common::Result<json> pluginConfig::GetStringMap(std::string_view key) {
  return Typed(Get(key), key, json::object(), "map",
               [](const json& v) { return v.is_object() ? std::optional<json>(v) : std::nullopt; });
}
common::Result<std::map<std::string, std::string>> pluginConfig::GetStringMapString(
    std::string_view key) {
  return Typed(Get(key), key, std::map<std::string, std::string>{}, "string map", toMapStringMapString);
}

// Common path of all changes. Loading comes before the change, so that the save writes the new
// value together with the settings already in the file. The lock is not recursive: change must
// work on the map it is given and not call back into this object.
template <typename F>
common::Error pluginConfig::write(F&& change) {
  std::unique_lock lock(lock_);
  init();
  std::forward<F>(change)(*data_);
  pluginData pd(*data_);
  if (common::Error err = persistor_->Save(pd)) {
    return common::NewError(i18n::T("Unable to save plugin config: ") + err->Error());
  }
  return nullptr;
}

// Setting null keeps the key in the map, but Exists and the getters then treat it as missing;
// Erase removes it.
common::Error pluginConfig::Set(std::string_view key, const json& value) {
  return write([&](json& map) { map[std::string(key)] = Normalize(value); });
}

common::Error pluginConfig::Erase(std::string_view key) {
  return write([&](json& map) { map.erase(std::string(key)); });
}

// values must be a JSON object, since the loop needs the keys of its iterators. Members are added
// or replaced; other settings stay.
common::Error pluginConfig::SetMany(const json& values) {
  return write([&](json& map) {
    for (auto it = values.begin(); it != values.end(); ++it) map[it.key()] = Normalize(it.value());
  });
}

// A key that is absent or given twice does no harm, and the file is saved once whatever the number
// of keys.
common::Error pluginConfig::EraseMany(const std::vector<std::string>& keys) {
  return write([&](json& map) {
    for (const std::string& key : keys) map.erase(key);
  });
}

std::unique_ptr<PluginConfig> NewPluginConfig(std::shared_ptr<skyloft::configuration::Persistor> persistor) {
  return std::make_unique<pluginConfig>(std::move(persistor));
}

std::unique_ptr<PluginConfig> NewPluginConfig(const std::string& path) {
  return NewPluginConfig(skyloft::configuration::NewDiskPersistor(path));
}

}  // namespace sdk::plugin
