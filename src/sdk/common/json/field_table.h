#pragma once

// One list of JSON keys per record drives both its encoding and its
// decoding, so a field cannot be added to one side only. A record's table is
// a generic callable that names each field once:
//
//   constexpr auto kAccountFields = [](auto& r, auto&& field) {
//     field("GUID", r.GUID);
//     field("Name", r.Name);
//   };
//
// Encoding writes the fields in table order; decoding follows RecordDecoder's
// rules. Nested records and lists of them go through the record's own ToJSON
// and FromJSON, found by argument-dependent lookup. Include this only in
// source files: it pulls in the whole JSON library.

#include "sdk/common/json/decode.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sdk::common::json {

// How a field is written: always, or left out when it is empty.
enum class Omit { Never, WhenEmpty };

namespace field_table_detail {

template <typename T>
struct IsOptionalList : std::false_type {};
template <typename T>
struct IsOptionalList<std::optional<std::vector<T>>> : std::true_type {
  using Item = T;
};

template <typename T>
constexpr bool kScalar = std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_arithmetic_v<T>;

template <typename T>
nlohmann::ordered_json Encode(const T& value) {
  if constexpr (kScalar<T>) {
    return value;
  } else if constexpr (IsOptionalList<T>::value) {
    if (!value) return nullptr;
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const auto& item : *value) items.push_back(ToJSON(item));
    return items;
  } else {
    return ToJSON(value);
  }
}

template <typename T>
void Decode(RecordDecoder& decoder, std::string_view key, T& out) {
  if constexpr (std::is_same_v<T, std::string>) {
    decoder.Str(key, out);
  } else if constexpr (std::is_same_v<T, bool>) {
    decoder.Bool(key, out);
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    decoder.UInt(key, out);
  } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, int>) {
    decoder.Int(key, out);
  } else if constexpr (IsOptionalList<T>::value) {
    using Item = typename IsOptionalList<T>::Item;
    decoder.List(key, out, Item{}, [](const nlohmann::json& v, Item& item) { return FromJSON(v, item); });
  } else {
    static_assert(std::is_class_v<T>, "no JSON rule for this field type");
    decoder.Nested(key, [&out](const nlohmann::json& v) { return FromJSON(v, out); });
  }
}

}  // namespace field_table_detail

// The record as an ordered JSON object, one member per table entry.
template <typename Record, typename Table>
nlohmann::ordered_json EncodeFields(const Record& record, const Table& table) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  table(record, [&out]<typename T>(std::string_view key, const T& value, Omit omit = Omit::Never) {
    if constexpr (std::is_same_v<T, std::string>) {
      if (omit == Omit::WhenEmpty && value.empty()) return;
    }
    out[std::string(key)] = field_table_detail::Encode(value);
  });
  return out;
}

// Decodes the table's fields of the record from a JSON value (RecordDecoder
// rules; `name` names the record in error texts) and returns the first
// problem, or null.
template <typename Record, typename Table>
Error DecodeFields(const nlohmann::json& value, std::string name, Record& record, const Table& table) {
  RecordDecoder decoder(value, std::move(name));
  table(record, [&decoder]<typename T>(std::string_view key, T& out, Omit = Omit::Never) {
    field_table_detail::Decode(decoder, key, out);
  });
  return decoder.error();
}

}  // namespace sdk::common::json
