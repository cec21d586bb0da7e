#pragma once

#include <cstdint>
#include <string>

namespace sdk::skyloft::models {

struct Account {
  std::string GUID;
  std::string Name;
  std::string Owner;
};

struct ResourceGroup {
  std::string GUID;
  std::string Name;
  std::string State;
  bool Default = false;
  std::string QuotaID;
};

struct PluginRepo {
  std::string Name;
  std::string URL;
};

struct Region {
  std::string ID;
  std::string Name;
  std::string Type;
};

struct QuotaFields {
  std::string GUID;
  std::string Name;
  std::int64_t MemoryLimitInMB = 0;
  std::int64_t InstanceMemoryLimitInMB = 0;
  int RoutesLimit = 0;
  int ServicesLimit = 0;
  bool NonBasicServicesAllowed = false;
  int AppInstanceLimit = 0;
};

struct OrganizationFields {
  std::string GUID;
  std::string Name;
  QuotaFields QuotaDefinition;
};

struct SpaceFields {
  std::string GUID;
  std::string Name;
  bool AllowSSH = false;
};

}  // namespace sdk::skyloft::models
