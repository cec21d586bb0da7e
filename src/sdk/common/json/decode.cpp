#include "sdk/common/json/decode.h"

#include "sdk/common/strings/strings.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace sdk::common::json {
Result<nlohmann::json> Parse(std::string_view text) {
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    // A syntax error or a number beyond the range of a double. The library's
    // text starts with "[json.exception.parse_error.101] "; drop that.
    std::string what = e.what();
    if (auto p = what.find("] "); p != std::string::npos) what.erase(0, p + 2);
    return Fail(NewError("invalid JSON: " + what));
  }
}

const nlohmann::json* Field(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto exact = object.find(key);
  if (exact != object.end()) return &*exact;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (strings::EqualFold(it.key(), key)) return &it.value();
  }
  return nullptr;
}

std::string KindName(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "bool";
    case nlohmann::json::value_t::string:
      return "string";
    case nlohmann::json::value_t::array:
      return "array";
    case nlohmann::json::value_t::object:
      return "object";
    default:
      return "number";
  }
}

RecordDecoder::RecordDecoder(const nlohmann::json& value, std::string record)
    : value_(&value), record_(std::move(record)) {
  if (!value.is_object() && !value.is_null()) {
    Keep(NewError("cannot decode JSON " + KindName(value) + " into record " + record_));
  }
}

void RecordDecoder::Keep(Error err) {
  if (err && !error_) error_ = std::move(err);
}

bool RecordDecoder::Present(std::string_view key) const { return Field(*value_, key) != nullptr; }

const nlohmann::json* RecordDecoder::Member(std::string_view key) const {
  const nlohmann::json* v = Field(*value_, key);
  return v && !v->is_null() ? v : nullptr;
}

void RecordDecoder::Mismatch(std::string_view key, const nlohmann::json& v, std::string_view want) {
  std::string shown = v.is_number() ? "number " + v.dump() : "JSON " + KindName(v);
  Keep(NewError("cannot decode " + shown + " into field " + record_ + "." + std::string(key) + " of type " +
                std::string(want)));
}

bool RecordDecoder::IsNull(const nlohmann::json& v) { return v.is_null(); }
bool RecordDecoder::IsArray(const nlohmann::json& v) { return v.is_array(); }
size_t RecordDecoder::ArraySize(const nlohmann::json& v) { return v.size(); }
const nlohmann::json& RecordDecoder::At(const nlohmann::json& v, size_t i) { return v[i]; }

RecordDecoder& RecordDecoder::Str(std::string_view key, std::string& out) {
  if (const nlohmann::json* v = Member(key)) {
    if (v->is_string()) {
      out = v->get<std::string>();
    } else {
      Mismatch(key, *v, "string");
    }
  }
  return *this;
}

RecordDecoder& RecordDecoder::Bool(std::string_view key, bool& out) {
  if (const nlohmann::json* v = Member(key)) {
    if (v->is_boolean()) {
      out = v->get<bool>();
    } else {
      Mismatch(key, *v, "bool");
    }
  }
  return *this;
}

RecordDecoder& RecordDecoder::Int(std::string_view key, std::int64_t& out) {
  if (const nlohmann::json* v = Member(key)) {
    if (v->is_number_integer() &&
        !(v->is_number_unsigned() &&
          v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))) {
      out = v->get<std::int64_t>();
    } else {
      Mismatch(key, *v, "int64");
    }
  }
  return *this;
}

RecordDecoder& RecordDecoder::Int(std::string_view key, int& out) {
  if (const nlohmann::json* v = Member(key)) {
    std::int64_t wide = 0;
    bool ok = v->is_number_integer() && !v->is_number_unsigned();
    if (ok) wide = v->get<std::int64_t>();
    if (v->is_number_unsigned()) {
      ok = v->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max());
      wide = ok ? static_cast<std::int64_t>(v->get<std::uint64_t>()) : 0;
    }
    if (ok && wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max()) {
      out = static_cast<int>(wide);
    } else {
      Mismatch(key, *v, "int");
    }
  }
  return *this;
}

RecordDecoder& RecordDecoder::UInt(std::string_view key, std::uint64_t& out) {
  if (const nlohmann::json* v = Member(key)) {
    if (v->is_number_unsigned()) {
      out = v->get<std::uint64_t>();
    } else {
      Mismatch(key, *v, "uint64");
    }
  }
  return *this;
}

RecordDecoder& RecordDecoder::Double(std::string_view key, double& out) {
  if (const nlohmann::json* v = Member(key)) {
    if (v->is_number()) {
      out = v->get<double>();
    } else {
      Mismatch(key, *v, "float64");
    }
  }
  return *this;
}

RecordDecoder& RecordDecoder::StrList(std::string_view key, std::optional<std::vector<std::string>>& out) {
  const nlohmann::json* v = Field(*value_, key);
  if (!v) return *this;
  if (v->is_null()) {
    out.reset();
    return *this;
  }
  if (!v->is_array()) {
    Mismatch(key, *v, "[]string");
    return *this;
  }
  std::vector<std::string> items;
  for (const auto& e : *v) {
    if (e.is_string()) {
      items.push_back(e.get<std::string>());
    } else {
      if (!e.is_null()) Mismatch(key, e, "string");
      items.emplace_back();
    }
  }
  out = std::move(items);
  return *this;
}

RecordDecoder& RecordDecoder::StrList(std::string_view key, std::vector<std::string>& out) {
  std::optional<std::vector<std::string>> tmp = out;
  StrList(key, tmp);
  out = tmp.value_or(std::vector<std::string>{});
  return *this;
}

RecordDecoder& RecordDecoder::Raw(std::string_view key, nlohmann::json& out) {
  if (const nlohmann::json* v = Field(*value_, key)) out = *v;
  return *this;
}

}  // namespace sdk::common::json
