#include "sdk/skyloft/configuration/core_config/key_map.h"

#include "sdk/common/json/decode.h"
#include "sdk/common/json/host_json.h"
#include "sdk/skyloft/configuration/kept_text.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace sdk::skyloft::configuration::core_config {

KeyMap::KeyMap() : value_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}
KeyMap::KeyMap(const KeyMap& other)
    : value_(std::make_unique<nlohmann::json>(*other.value_)),
      source_(other.source_),
      later_(other.later_),
      keys_(other.keys_) {}
KeyMap& KeyMap::operator=(const KeyMap& other) {
  if (this != &other) {
    *value_ = *other.value_;
    source_ = other.source_;
    later_ = other.later_;
    keys_ = other.keys_;
  }
  return *this;
}
KeyMap::KeyMap(KeyMap&& other) noexcept : KeyMap() {
  value_.swap(other.value_);
  source_.swap(other.source_);
  std::swap(later_, other.later_);
  std::swap(keys_, other.keys_);
}
KeyMap& KeyMap::operator=(KeyMap&& other) noexcept {
  value_.swap(other.value_);
  source_.swap(other.source_);
  std::swap(later_, other.later_);
  std::swap(keys_, other.keys_);
  return *this;
}
KeyMap::~KeyMap() = default;

void KeyMap::build() {
  if (!later_) return;
  later_ = false;
  std::string source;
  source.swap(source_);
  // The caller of UnmarshalObjectLater vouched for the text; were it wrong,
  // the map would hold no key rather than a part of one.
  if (UnmarshalParsed(common::json::ParseKeeping(source).value_or(nlohmann::json()), source)) {
    *value_ = nlohmann::json::object();
    source_.clear();
  }
}

void KeyMap::settle() {
  build();
  if (source_.empty()) return;
  KeepGrowingValuesAsText(*value_, source_);
  std::string().swap(source_);
}

bool KeyMap::Empty() const { return later_ ? keys_ == 0 : value_->empty(); }

void KeyMap::Assign(const nlohmann::ordered_json& object) {
  *value_ = nlohmann::json(object);
  source_.clear();
  later_ = false;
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

void KeyMap::UnmarshalObjectLater(std::string_view source, std::size_t keys) {
  *value_ = nlohmann::json::object();
  source_.assign(source);
  later_ = true;
  keys_ = keys;
}

common::Error KeyMap::UnmarshalParsed(nlohmann::json parsed, std::string_view source) {
  later_ = false;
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
