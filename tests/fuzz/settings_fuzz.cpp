// The plug-in settings getters over a settings file of any content.

#include "fuzz_input.h"

#include "sdk/plugin/plugin_config_store.h"

#include <nlohmann/json.hpp>

namespace {

// A settings file held in memory.
class MemoryPersistor : public sdk::skyloft::configuration::Persistor {
 public:
  explicit MemoryPersistor(std::string text) : text_(std::move(text)) {}
  bool Exists() override { return true; }
  sdk::common::Error Load(sdk::skyloft::configuration::DataInterface& data) override {
    // Text that does not decode is overwritten with what the record marshals, and the load then
    // succeeds if that save does. Later reads see the replacement.
    if (data.Unmarshal(text_)) return Save(data);
    return nullptr;
  }
  sdk::common::Error Read(sdk::skyloft::configuration::DataInterface& data) override {
    // Unlike Load, this hands the decoding error back and leaves the stored text alone.
    return data.Unmarshal(text_);
  }
  sdk::common::Error Save(sdk::skyloft::configuration::DataInterface& data) override {
    // The old text stays in place when marshalling fails.
    auto written = data.Marshal();
    if (!written) return written.error();
    text_ = *written;
    return nullptr;
  }

 private:
  std::string text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The piece before the first NUL is the file and the next one the key: {"a":1}, NUL, a looks up
  // "a". Without a NUL the key is "key"; pieces after the second are ignored.
  const std::vector<std::string> parts = fuzz::Split(fuzz::Text(data, size));
  const std::string key = parts.size() > 1 ? parts[1] : "key";
  // A new persistor for each input keeps one run's saved text out of the next, while all the
  // getters below share it.
  sdk::plugin::pluginConfig config(std::make_shared<MemoryPersistor>(parts[0]));
  (void)config.Exists(key);
  (void)config.Get(key);
  (void)config.GetBool(key);
  (void)config.GetBoolWithDefault(key, true);
  (void)config.GetFloat(key);
  (void)config.GetFloatSlice(key);
  (void)config.GetFloatWithDefault(key, 1.5);
  (void)config.GetInt(key);
  (void)config.GetIntSlice(key);
  (void)config.GetIntWithDefault(key, 7);
  (void)config.GetString(key);
  (void)config.GetStringMap(key);
  (void)config.GetStringMapString(key);
  (void)config.GetStringSlice(key);
  (void)config.GetStringWithDefault(key, "d");
  (void)config.GetWithDefault(key, nlohmann::json(1));
  return 0;
}
