#pragma once

#include "sdk/skyloft/configuration/persistor.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace sdk::skyloft::configuration::core_config {

// Every top-level key of a configuration file, known to the record or not,
// as last loaded or last rebuilt from the record. It is written with the keys
// of every object in ascending byte order, so that a change of one value
// keeps the keys that this version of the record does not know. A value
// beyond what the JSON reader holds exactly (common::json::ParseKeeping) is
// kept as its text and written back as it was, and so is one that the
// writer would make much larger (KeepGrowingValuesAsText).
class KeyMap : public DataInterface {
 public:
  KeyMap();
  KeyMap(const KeyMap& other);
  KeyMap& operator=(const KeyMap& other);
  KeyMap(KeyMap&&) noexcept;
  KeyMap& operator=(KeyMap&&) noexcept;
  ~KeyMap() override;

  // True when it holds no key: nothing was loaded into it or rebuilt yet.
  bool Empty() const;
  // Replaces the contents by the given object.
  void Assign(const nlohmann::ordered_json& object);
  void SetString(const std::string& key, const std::string& value);

  common::Result<std::string> Marshal() override;
  // Replaces the contents by the object in bytes (null gives no key); any
  // other JSON value is an error and leaves the contents as they were.
  common::Error Unmarshal(std::string_view bytes) override;
  // As Unmarshal, from a document already parsed from source.
  common::Error UnmarshalParsed(nlohmann::json parsed, std::string_view source);

 private:
  // KeepGrowingValuesAsText with the text the values were read from, before
  // the first change or write (a value changed since must not be taken back
  // to its old text).
  void settle();

  std::unique_ptr<nlohmann::json> value_;
  // The text of the file the values were read from, until settle.
  std::string source_;
};

}  // namespace sdk::skyloft::configuration::core_config
