// A persistor over a real file that counts the writes made through it, for
// tests of how many writes one change makes.
#pragma once

#include "sdk/skyloft/configuration/disk_persistor.h"

#include <atomic>
#include <memory>
#include <string>

namespace support {

class CountingPersistor : public sdk::skyloft::configuration::Persistor {
 public:
  explicit CountingPersistor(std::string path) : disk_(std::move(path)) {}

  bool Exists() override { return disk_.Exists(); }
  sdk::common::Error Load(sdk::skyloft::configuration::DataInterface& data) override {
    return disk_.Load(data);
  }
  sdk::common::Error Read(sdk::skyloft::configuration::DataInterface& data) override {
    return disk_.Read(data);
  }
  sdk::common::Error Save(sdk::skyloft::configuration::DataInterface& data) override {
    ++saves;
    return disk_.Save(data);
  }

  std::atomic<int> saves = 0;

 private:
  sdk::skyloft::configuration::DiskPersistor disk_;
};

inline std::shared_ptr<CountingPersistor> NewCountingPersistor(std::string path) {
  return std::make_shared<CountingPersistor>(std::move(path));
}

}  // namespace support
