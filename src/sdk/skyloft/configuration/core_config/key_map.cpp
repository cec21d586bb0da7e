#include "sdk/skyloft/configuration/core_config/key_map.h"

#include "sdk/common/json/decode.h"
#include "sdk/common/json/host_json.h"
#include "sdk/skyloft/configuration/kept_text.h"

#include <nlohmann/json.hpp>

namespace sdk::skyloft::configuration::core_config {

KeyMap::KeyMap() : value_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}
KeyMap::KeyMap(const KeyMap& other)
    : value_(std::make_unique<nlohmann::json>(*other.value_)), source_(other.source_) {}
KeyMap& KeyMap::operator=(const KeyMap& other) {
  if (this != &other) {
    *value_ = *other.value_;
    source_ = other.source_;
  }
  return *this;
}
KeyMap::KeyMap(KeyMap&& other) noexcept : KeyMap() {
  value_.swap(other.value_);
  source_.swap(other.source_);
}
KeyMap& KeyMap::operator=(KeyMap&& other) noexcept {
  value_.swap(other.value_);
  source_.swap(other.source_);
  return *this;
}
KeyMap::~KeyMap() = default;

void KeyMap::settle() {
  if (source_.empty()) return;
  KeepGrowingValuesAsText(*value_, source_);
  std::string().swap(source_);
}

bool KeyMap::Empty() const { return value_->empty(); }

void KeyMap::Assign(const nlohmann::ordered_json& object) {
  *value_ = nlohmann::json(object);
  source_.clear();
}

void KeyMap::SetString(const std::string& key, const std::string& value) {
  settle();
  (*value_)[key] = value;
}

common::Result<std::string> KeyMap::Marshal() {
  settle();
  return common::json::MarshalIndent(*value_);
}

common::Error KeyMap::Unmarshal(std::string_view bytes) {
  auto parsed = common::json::ParseKeeping(bytes);
  if (!parsed) return parsed.error();
  return UnmarshalParsed(std::move(*parsed), bytes);
}

common::Error KeyMap::UnmarshalParsed(nlohmann::json parsed, std::string_view source) {
  if (parsed.is_null()) {
    *value_ = nlohmann::json::object();
    source_.clear();
    return nullptr;
  }
  if (!parsed.is_object()) {
    return common::NewError("cannot decode JSON " + common::json::KindName(parsed) + " into a key map");
  }
  *value_ = std::move(parsed);
  // What a rewrite makes of the values is bounded when the map is first
  // changed or written: most runs only read the file.
  source_.assign(source);
  return nullptr;
}

}  // namespace sdk::skyloft::configuration::core_config
