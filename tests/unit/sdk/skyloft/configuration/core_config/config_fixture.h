#pragma once

#include "sdk/skyloft/configuration/core_config/core_config.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sdk::skyloft::configuration::core_config {

// Two configuration files in a temporary configuration directory, and the
// errors that repositories over them report.
class ConfigFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { oldMask_ = ::umask(022); }
  void TearDown() override { ::umask(oldMask_); }

  std::string skPath() const { return dir_.Path(".skyloft/config.json"); }
  std::string cfPath() const { return dir_.Path(".skyloft/.cf/config.json"); }
  std::string skFile() const { return support::ReadFile(skPath()).value_or("<missing>"); }
  std::string cfFile() const { return support::ReadFile(cfPath()).value_or("<missing>"); }

  // A new repository over the two files, as a new process would make it.
  std::shared_ptr<ReadWriter> Repo() {
    return NewCoreConfigFromPath(cfPath(), skPath(), [this](const common::Error& err) {
      std::lock_guard lock(mu_);
      errors_.push_back(common::ErrorText(err));
    });
  }

  std::vector<std::string> errors() {
    std::lock_guard lock(mu_);
    return errors_;
  }

  support::TempDir dir_;

 private:
  mode_t oldMask_ = 0;
  std::mutex mu_;
  std::vector<std::string> errors_;
};

}  // namespace sdk::skyloft::configuration::core_config
