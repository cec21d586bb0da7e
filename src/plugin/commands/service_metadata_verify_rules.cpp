/*
 * Checks the rc_compatible flags of a service's tree and combines its broker types into one
 * number. checkService starts the walk with an empty location table, verifyPlanOrFavors goes
 * through the children and verifyDeployments through the deployments of each. The first violation
 * travels up unchanged as the unexpected value and ends the walk; otherwise the combined type is
 * compared with the service's own to decide whether it is hybrid.
 */
#include "plugin/commands/service_metadata_verify_rules.h"

#include <array>

namespace plugin::commands {

using models::Entry;

namespace {

// The size has to match the list: a spare slot would be an empty view, which an empty locale would
// match instead of falling back to "en".
constexpr std::array<std::string_view, 9> kSupportedLocales = {"de", "en", "es", "fr", "it",
                                                               "ja", "ko", "pt", "zh"};

std::unexpected<Violation> inconsistentWithParent(std::string_view kind, std::string_view name) {
  return std::unexpected(
      Violation{Violation::Rule::InconsistentWithParent, std::string(kind), std::string(name)});
}

}  // namespace

bool isOffering(const Entry& e) { return e.Kind == "iaas" || e.Kind == "service"; }
bool isPlanOrFavor(const Entry& e) { return e.Kind == "plan" || e.Kind == "favor"; }

std::expected<int, Violation> verifyDeployments(const std::vector<Entry>& deployments, bool parentRC,
                                                LocationTable& locations) {
  int combined = 0;
  for (const Entry& d : deployments) {
    const bool rc = d.Metadata.RCCompatible;
    // The kind of a deployment is not looked at.
    if (rc && !parentRC) return inconsistentWithParent("deployment", d.Name);
    int t = d.GetBrokerType();
    const std::string& location = d.Metadata.Deployment.Location;
    if (!location.empty()) {
      // try_emplace keeps the flag already stored, so later deployments are compared with the
      // first one. A plan with the flag set in "us-south" and another without it there give
      // MixedLocation.
      auto [it, inserted] = locations.try_emplace(location, rc);
      if (!inserted && it->second != rc)
        return std::unexpected(Violation{Violation::Rule::MixedLocation, "", location});
    }
    // Types 2, 1, 2 combine as 2, 3, 3: once mixed, the result stays mixed because neither 1 nor 2
    // equals 3.
    if (combined != 0 && t != combined) t = kMixedBrokerType;
    combined = t;
  }
  return combined;
}

std::expected<int, Violation> verifyPlanOrFavors(const std::vector<Entry>& children, bool parentRC,
                                                 LocationTable& locations) {
  int combined = 0;
  for (const Entry& c : children) {
    const bool rc = c.Metadata.RCCompatible;
    if (isPlanOrFavor(c) && rc && !parentRC) return inconsistentWithParent(c.Kind, c.Name);
    int t = c.GetBrokerType();
    if (combined != 0 && t != combined) t = kMixedBrokerType;
    // An empty list would combine to 0, which differs from the child's type and would wrongly
    // count as mixed.
    if (!c.Children.empty()) {
      // Deployments are held to the child's own flag, not the service's, and share the location
      // table with those of its siblings.
      std::expected<int, Violation> deployments = verifyDeployments(c.Children, rc, locations);
      if (!deployments) return deployments;
      if (*deployments != t) t = kMixedBrokerType;
    }
    combined = t;
  }
  return combined;
}

ServiceVerdict checkService(const Entry& service) {
  // Without this return the combined type would be 0, unequal to the service's own type, and a
  // childless service would pass as hybrid.
  if (service.Children.empty()) return {};
  LocationTable locations;
  std::expected<int, Violation> combined =
      verifyPlanOrFavors(service.Children, service.Metadata.RCCompatible, locations);
  ServiceVerdict verdict;
  if (!combined)
    verdict.violation = combined.error();
  else
    verdict.hybrid = *combined != service.GetBrokerType();
  return verdict;
}

std::string getLanguage(std::string_view locale) {
  // With no "_" find gives npos and the whole locale is compared, so "fr" is accepted but "pt-BR"
  // falls back to "en".
  const std::string_view language = locale.substr(0, locale.find('_'));
  for (std::string_view supported : kSupportedLocales) {
    if (language == supported) return std::string(language);
  }
  return "en";
}

}  // namespace plugin::commands
