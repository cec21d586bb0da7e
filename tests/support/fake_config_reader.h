/*
 * Gives tests a configuration reader that needs no settings file: a base class answers every
 * getter with an empty value, and a derived class replaces the locale answer with a field the test
 * sets. A test for another setting can derive from the base in the same way and override only the
 * getter it needs.
 */
#pragma once

#include "sdk/skyloft/configuration/core_config/core_config.h"

#include <string>

namespace support {
namespace fake_config_reader {

namespace models = sdk::skyloft::models;

// A configuration reader that reports empty values for everything.
class EmptyReader : public sdk::skyloft::configuration::core_config::Reader {
 public:
// Uses only the type and the read name of each entry in the settings list, so every entry becomes
// one getter; the other arguments are dropped.
#define FAKE_CONFIG_READER_EMPTY(type, read, change, field, path) \
  type read() override { return {}; }
  CORE_CONFIG_SETTINGS(FAKE_CONFIG_READER_EMPTY)
#undef FAKE_CONFIG_READER_EMPTY

  std::vector<models::PluginRepo> PluginRepos() override { return {}; }
  models::Region Region() override { return {}; }
  std::string CLIInfoEndpoint() override { return {}; }
  std::string CloudName() override { return {}; }
  std::string CloudType() override { return {}; }
  std::string IAMID() override { return {}; }
  std::string INFAccountID() override { return {}; }
  bool HasAccount() override { return {}; }
  bool HasResourceGroup() override { return {}; }
  // The empty pair holds a default repo and false.
  std::pair<models::PluginRepo, bool> PluginRepo(const std::string&) override { return {}; }
  bool HasAPIEndpoint() override { return {}; }
  bool IsLoggedIn() override { return {}; }
  bool HasOrganization() override { return {}; }
  bool HasSpace() override { return {}; }
  std::string Username() override { return {}; }
  std::string UserEmail() override { return {}; }
  std::string UserGUID() override { return {}; }
};

}  // namespace fake_config_reader

// A configuration reader that reports the given locale and empty values
// for everything else.
class FakeConfigReader : public fake_config_reader::EmptyReader {
 public:
  explicit FakeConfigReader(std::string l = "") : locale(std::move(l)) {}

  std::string locale;

  // Reads the field on each call, so a test may change the locale after construction.
  std::string Locale() override { return locale; }
};

}  // namespace support
