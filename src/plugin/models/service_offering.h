#pragma once

#include <string>
#include <vector>

namespace plugin::models {

// A public service offering as the commands show it. Created and Updated are
// the service's own timestamp texts, not converted.
struct ServiceOffering {
  std::string GUID;
  std::string Created;
  std::string Updated;
  std::string Label;
  std::string Provider;
  std::string Version;
  std::string URL;
  std::string InfoURL;
  std::string DocumentURL;
  std::string ServiceBrokerGUID;
  std::string ServicePlansURL;
  std::vector<std::string> Tags;
  std::vector<std::string> Requires;
  bool IsActive = false;
  bool IsBindable = false;
  bool IsPlanUpdateable = false;
  std::string Description;
  std::string LongDescription;

  bool operator==(const ServiceOffering&) const = default;
};

}  // namespace plugin::models
