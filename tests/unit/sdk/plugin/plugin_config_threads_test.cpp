#include "sdk/plugin/plugin_config_store.h"
#include "support/start_together.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sdk::plugin {
namespace {

// A settings file in memory.
class MemoryPersistor : public skyloft::configuration::Persistor {
 public:
  bool Exists() override { return true; }
  common::Error Load(skyloft::configuration::DataInterface& data) override {
    return data.Unmarshal(R"({"kept": "yes"})");
  }
  common::Error Read(skyloft::configuration::DataInterface& data) override { return Load(data); }
  common::Error Save(skyloft::configuration::DataInterface& data) override {
    auto bytes = data.Marshal();
    if (!bytes) return bytes.error();
    std::lock_guard lock(mu_);
    ++saves_;
    saved_ = std::move(*bytes);
    return nullptr;
  }
  int saves() {
    std::lock_guard lock(mu_);
    return saves_;
  }
  std::string saved() {
    std::lock_guard lock(mu_);
    return saved_;
  }

 private:
  std::mutex mu_;
  int saves_ = 0;
  std::string saved_;
};

// Threads whose first operations of a new store start at the same moment,
// readers and writers, still take turns and every change is kept.
TEST(PluginConfigThreads, ThreadsMeetingAtTheFirstOperationTakeTurns) {
  constexpr int kThreads = 6, kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    auto persistor = std::make_shared<MemoryPersistor>();
    auto store = NewPluginConfig(persistor);
    support::StartTogether(kThreads, [&](int t) {
      if (t % 2) store->Get("kept");  // half of them start with a read
      EXPECT_EQ(store->Set("t" + std::to_string(t), t), nullptr);
    });

    ASSERT_EQ(persistor->saves(), kThreads) << "round " << round;
    ASSERT_EQ(nlohmann::json::parse(persistor->saved()).size(), 1u + kThreads) << "round " << round;
    for (int t = 0; t < kThreads; ++t)
      ASSERT_TRUE(store->Exists("t" + std::to_string(t))) << "round " << round;
  }
}

}  // namespace
}  // namespace sdk::plugin
