#pragma once

#include "plugin/models/entry.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plugin::commands {

// The rules of service-metadata-verify, over entries already fetched: no
// threads, no output, no catalog.

// Broker types: 1 not RC compatible, 2 RC compatible (Entry::GetBrokerType),
// 3 mixed; 0 stands for "no type yet" while combining.
inline constexpr int kMixedBrokerType = 3;

// A service or an infrastructure offering: what the verification walks.
bool isOffering(const models::Entry& e);
// A child whose deployments are fetched and whose flag is held to the service's.
bool isPlanOrFavor(const models::Entry& e);

// The first thing found wrong in a service's metadata.
struct Violation {
  enum class Rule {
    // An RC-compatible `Type` entry `Name` below a parent that is not.
    InconsistentWithParent,
    // Deployments of two broker types in location `Name` (`Type` empty).
    MixedLocation,
  };
  Rule Broken;
  std::string Type;
  std::string Name;

  bool operator==(const Violation&) const = default;
};

// Location to the rc_compatible flag of the first deployment seen there,
// shared by all deployments of one service whichever child they belong to.
using LocationTable = std::unordered_map<std::string, bool>;

// The combined broker type of the deployments under a parent whose flag is
// `parentRC`, or the first violation. Records the locations it sees.
std::expected<int, Violation> verifyDeployments(const std::vector<models::Entry>& deployments, bool parentRC,
                                                LocationTable& locations);

// The combined broker type of the children and all their deployments, or
// the first violation in the order of the children and then of their
// deployments. Only plans and flavors are held to `parentRC`; every child
// counts towards the type.
std::expected<int, Violation> verifyPlanOrFavors(const std::vector<models::Entry>& children, bool parentRC,
                                                 LocationTable& locations);

// What verifying one service with its children finds: a violation, or
// whether it passes as hybrid (its children do not all share its own
// broker type). A service without children passes, not hybrid.
struct ServiceVerdict {
  std::optional<Violation> violation;
  bool hybrid = false;

  bool operator==(const ServiceVerdict&) const = default;
};
ServiceVerdict checkService(const models::Entry& service);

// The language of the descriptions shown for `locale` ("ja_JP" gives "ja"):
// the part before the first "_" when it is one of the catalog's description
// languages exactly (case included), else "en".
std::string getLanguage(std::string_view locale);

}  // namespace plugin::commands
