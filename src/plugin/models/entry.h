#pragma once

#include "sdk/common/error.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>
#include <vector>

namespace plugin::models {

// The JSON form of one resource catalog entry. Entries are only ever read
// from the catalog: keys match fields without regard to letter case, unknown
// keys are ignored and absent keys leave the zero value.

struct Provider {
  std::string Name;
  std::string Email;
};

struct ServiceMetadata {
  bool Active = false;
  bool Bindable = false;
  bool Provisionable = false;
  std::string State;
};

struct PlanMetadata {
  bool Active = false;
  bool Bindable = false;
};

struct DeploymentMetadata {
  std::string DeploymentID;
  std::string Location;
};

struct AliasMetadata {
  std::string PlanID;
  std::string Type;
};

struct Metadata {
  models::ServiceMetadata Service;
  models::PlanMetadata Plan;
  models::DeploymentMetadata Deployment;
  models::AliasMetadata Alias;
  bool RCCompatible = false;
  std::string OriginalName;
};

struct OverviewI18n {
  std::string DisplayName;
  std::string Description;
  std::string LongDespcription;
};

// Language code ("en", "de", ...) to the texts in that language.
using OverviewUI = std::map<std::string, OverviewI18n>;

struct Image {
  std::string Image;
};

struct Entry {
  std::string ID;
  std::string Name;
  std::string Kind;
  models::Provider Provider;
  bool Group = false;
  std::vector<std::string> Tags;
  models::Metadata Metadata;
  std::vector<Entry> Children;
  models::OverviewUI OverviewUI;
  std::string ParentID;
  models::Image Images;

  // 2 when the entry is RC compatible, 1 otherwise.
  int GetBrokerType() const;
};

// Decodes one entry (children included) from a JSON value. A value of the
// wrong kind leaves its field at the zero value and gives the first such
// problem as the error, with everything else decoded.
sdk::common::Error DecodeEntry(const nlohmann::json& value, Entry& out);

// The body of a reload request.
struct ServiceIdentification {
  std::string ServiceName;
  std::string ServiceID;

  // {"service_name":...,"service_id":...}, keys in this order.
  nlohmann::ordered_json ToJSON() const;
};

}  // namespace plugin::models
