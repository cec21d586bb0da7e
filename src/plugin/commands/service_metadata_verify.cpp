#include "plugin/commands/service_metadata_verify.h"

#include "plugin/commands/guards.h"
#include "plugin/commands/shown.h"
#include "plugin/errors/composed_error.h"
#include "plugin/errors/errors.h"
#include "plugin/helpers/fetch_ahead.h"
#include "plugin/i18n/t.h"
#include "plugin/ui/tree_table.h"
#include "sdk/skyloft/terminal/color.h"
#include "sdk/skyloft/terminal/table.h"

#include <array>
#include <atomic>
#include <sstream>
#include <string_view>
#include <unordered_map>

namespace plugin::commands {

using i18n::T;
using models::Entry;
using sdk::common::Error;
using sdk::common::Fail;
using sdk::common::NewError;
using sdk::common::Result;
using sdk::skyloft::terminal::CrashedColor;
using sdk::skyloft::terminal::HeaderColor;

namespace {

// Broker types: 1 not RC compatible, 2 RC compatible (Entry::GetBrokerType), 3 mixed.
constexpr int kMixed = 3;

// Location to the rc_compatible flag of the first deployment seen there,
// shared by all deployments of one service.
using LocationTable = std::unordered_map<std::string, bool>;

constexpr std::array<std::string_view, 9> kSupportedLocales = {"de", "en", "es", "fr", "it",
                                                               "ja", "ko", "pt", "zh"};

bool isOffering(const Entry& e) { return e.Kind == "iaas" || e.Kind == "service"; }
bool isPlanOrFavor(const Entry& e) { return e.Kind == "plan" || e.Kind == "favor"; }

Error inconsistentWithParent(std::string_view kind, std::string_view name) {
  return errors::NewComposedError(
      T("Inconsistent 'rc_compatible' properties found between {{.Type}} {{.Name}} and its parent.",
        {{"Type", HeaderColor(shown(kind))}, {"Name", shownName(name)}}));
}

// The combined broker type of the deployments.
Result<int> verifyDeployments(const std::vector<Entry>& deployments, bool parentRC,
                              LocationTable& locations) {
  int combined = 0;
  for (const Entry& d : deployments) {
    const bool rc = d.Metadata.RCCompatible;
    if (rc && !parentRC) return Fail(inconsistentWithParent("deployment", d.Name));
    int t = d.GetBrokerType();
    const std::string& location = d.Metadata.Deployment.Location;
    if (!location.empty()) {
      auto [it, inserted] = locations.try_emplace(location, rc);
      if (!inserted && it->second != rc) {
        return Fail(errors::NewComposedError(
            T("Inconsistent broker types found in location {{.Name}}. For same location, only one "
              "type of service "
              "broker is allowed.",
              {{"Name", shownName(location)}})));
      }
    }
    if (combined != 0 && t != combined) t = kMixed;
    combined = t;
  }
  return combined;
}

// The combined broker type of the children and all their deployments.
Result<int> verifyPlanOrFavors(const std::vector<Entry>& children, bool parentRC, LocationTable& locations) {
  int combined = 0;
  for (const Entry& c : children) {
    const bool rc = c.Metadata.RCCompatible;
    if (isPlanOrFavor(c) && rc && !parentRC) return Fail(inconsistentWithParent(c.Kind, c.Name));
    int t = c.GetBrokerType();
    if (combined != 0 && t != combined) t = kMixed;
    if (!c.Children.empty()) {
      Result<int> deployments = verifyDeployments(c.Children, rc, locations);
      if (!deployments) return deployments;
      if (*deployments != t) t = kMixed;
    }
    combined = t;
  }
  return combined;
}

// One entry of the children tree: name, kind, the last ":" part of the ID
// and the rc_compatible flag.
class node : public ui::TreeNode {
 public:
  explicit node(const Entry& entry) : entry_(entry) {}

  std::vector<std::shared_ptr<ui::TreeNode>> Children() override {
    std::vector<std::shared_ptr<ui::TreeNode>> out;
    out.reserve(entry_.Children.size());
    for (const Entry& child : entry_.Children) out.push_back(std::make_shared<node>(child));
    return out;
  }

  std::vector<std::string> Data() override {
    const size_t colon = entry_.ID.rfind(':');
    return shownCells({entry_.Name, entry_.Kind,
                       colon == std::string::npos ? entry_.ID : entry_.ID.substr(colon + 1),
                       entry_.Metadata.RCCompatible ? "true" : "false"});
  }

 private:
  const Entry& entry_;
};

// The children of an entry, with the deployments of its plans and flavors.
// Gives up between requests once `cancelled` is set (its result is then
// not used).
Result<std::vector<Entry>> getPlanOrFavorChildren(api::ResourceCatalogRepository& repository,
                                                  const std::string& id,
                                                  const std::atomic<bool>* cancelled = nullptr) {
  Result<std::vector<Entry>> children = repository.GetChildren(id, "*");
  if (!children) return children;
  for (Entry& child : *children) {
    if (!isPlanOrFavor(child)) continue;
    if (cancelled && *cancelled) return Fail(NewError("cancelled"));
    Result<std::vector<Entry>> deployments = repository.GetChildren(child.ID, "deployment");
    if (!deployments) return Fail(deployments.error());
    child.Children = std::move(*deployments);
  }
  return children;
}

// Fetches the children of services ahead on the worker repositories, one
// service a job, and gives the services back in search order.
using ChildrenFetcher =
    helpers::FetchAhead<api::ResourceCatalogRepository, Entry, Result<std::vector<Entry>>>;

// Jobs a worker may have queued ahead of the walk.
constexpr std::size_t kJobsPerWorker = 4;

}  // namespace

command::CommandMetadata ServiceMetadataVerify::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-metadata-verify",
      .Description = T("Verify the service metadata in catalog. If '--service' is not provided, verify all "
                       "services in catalog."),
      .Usage = "${BINARY_NAME} service-metadata-verify [--service SERVICE_NAME]",
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"service", T("Target service to verify"), true},
          },
  };
}

Result<ServiceMetadataVerifyOptions> ServiceMetadataVerify::parseArgs(
    const sdk::common::cli::Context& c) const {
  if (!c.Args().empty()) return Fail(errors::ErrInvalidUsage);
  ServiceMetadataVerifyOptions options;
  if (c.IsSet("service")) {
    if (Error err = checkNotBlank(c.String("service"), "SERVICE_NAME")) return Fail(err);
    options.Service = c.String("service");
  }
  return options;
}

Error ServiceMetadataVerify::run(const ServiceMetadataVerifyOptions& options) {
  if (Error err = checkRCAvailability(*context_)) return err;

  if (options.Service) {
    const std::string& name = *options.Service;
    ui_->Say(T("Verifying service {{.Name}}...", {{"Name", shownName(name)}}));
    Result<Entry> service = getService(name);
    if (!service) return service.error();
    return verifyService(*service);
  }
  ui_->Say(T("Verifying all services..."));
  return verifyAll();
}

Result<Entry> ServiceMetadataVerify::getService(const std::string& name) {
  api::SearchOption option;
  option.Query = api::Query().Keyword(name).Keyword("kind:service").Keyword("kind:iaas");
  Result<std::vector<Entry>> found = repository_->Search(option, false, false);
  if (!found) return Fail(found.error());

  for (Entry& e : *found) {
    if (e.Name != name || !isOffering(e)) continue;
    Result<std::vector<Entry>> children = getPlanOrFavorChildren(*repository_, e.ID);
    if (!children) return Fail(children.error());
    e.Children = std::move(*children);
    return std::move(e);
  }
  return Fail(errors::NewComposedModelNotFoundError(
      T("Service {{.Name}} is not found", {{"Name", shownName(name)}})));
}

// With more than one connection allowed, the search is walked on one fork
// of the repository and the children of the services are fetched ahead on
// the others, each on a thread of its own; whenever the walk must wait for
// the oldest service, this thread fetches children too, on the walk's fork,
// so that every connection carries its share. The services are still
// verified and printed one by one in search order, on this thread. With one
// connection (or a repository that cannot be forked) the walk and the
// fetches take turns on this thread, in the order of a sequential run.
Error ServiceMetadataVerify::verifyAll() {
  api::SearchOption option;
  option.Query = api::Query().Keyword("kind:service").Keyword("kind:iaas");

  std::vector<std::unique_ptr<api::ResourceCatalogRepository>> forks;
  if (const int connections = helpers::MaxConnections(); connections > 1) {
    for (int i = 0; i < connections; ++i) {
      std::unique_ptr<api::ResourceCatalogRepository> fork = repository_->Fork();
      if (!fork) {
        forks.clear();
        break;
      }
      forks.push_back(std::move(fork));
    }
  }
  const bool ahead = !forks.empty();
  api::ResourceCatalogRepository& walker = ahead ? *forks.front() : *repository_;
  std::vector<api::ResourceCatalogRepository*> workers;
  for (size_t i = 1; i < forks.size(); ++i) workers.push_back(forks[i].get());
  if (!ahead) workers.push_back(repository_.get());

  ChildrenFetcher fetcher(
      workers,
      [](api::ResourceCatalogRepository& repository, const Entry& service,
         const std::atomic<bool>& cancelled) {
        return getPlanOrFavorChildren(repository, service.ID, &cancelled);
      },
      ahead ? kJobsPerWorker * forks.size() : 1, ahead, ahead ? &walker : nullptr);

  bool failed = false;
  Error stop;
  // Verifies the oldest fetched service; false when the run must end.
  auto verifyNext = [&] {
    auto [service, children] = fetcher.Next();
    ui_->Say(T("Verifying service {{.Name}}...", {{"Name", shownName(service.Name)}}));
    if (!children) {
      stop = children.error();
      return false;
    }
    service.Children = std::move(*children);
    if (Error err = verifyService(service)) {
      ui_->Say(CrashedColor(T("Error")));
      ui_->Say(errors::ShownText(err));
      failed = true;
    }
    return true;
  };

  Error searchErr = walker.SearchEach(option, false, [&](Entry&& entry) {
    if (!isOffering(entry)) return true;
    fetcher.Submit(std::move(entry));
    while (fetcher.Full() || fetcher.Ready()) {
      if (!verifyNext()) return false;
    }
    return true;
  });
  // The services read before a failing page are verified first, as one at
  // a time would have; one of them may fail before the page's error shows.
  while (!stop && fetcher.InFlight() > 0) verifyNext();
  fetcher.Stop();

  if (stop) return stop;
  if (searchErr) return searchErr;
  if (failed) return NewError(T("Error is detected. Check the messages above."));
  return nullptr;
}

Error ServiceMetadataVerify::verifyService(const Entry& service) {
  const std::string passed =
      T("Verification passed for service {{.Name}}", {{"Name", shownName(service.Name)}});
  if (service.Children.empty()) {
    ui_->Say(passed);
    return nullptr;
  }
  LocationTable locations;
  Result<int> combined = verifyPlanOrFavors(service.Children, service.Metadata.RCCompatible, locations);
  if (!combined)
    return errors::NewComposedError(errors::ShownText(combined.error()) + "\n" + printService(service));

  ui_->Say(passed);
  if (*combined != service.GetBrokerType()) {
    ui_->Say(T("Service {{.Name}} is hybrid.", {{"Name", shownName(service.Name)}}));
    ui_->Say(printService(service));
  }
  return nullptr;
}

std::string ServiceMetadataVerify::getLanguage() {
  const std::string locale = context_->Locale();
  const std::string language = locale.substr(0, locale.find('_'));
  for (std::string_view supported : kSupportedLocales) {
    if (language == supported) return language;
  }
  return "en";
}

std::string ServiceMetadataVerify::printService(const Entry& service) {
  auto yesNo = [](bool b) { return std::string(b ? "true" : "false"); };
  std::string description;
  if (auto it = service.OverviewUI.find(getLanguage()); it != service.OverviewUI.end()) {
    description = it->second.Description;
  }
  std::string tags;
  for (size_t i = 0; i < service.Tags.size(); ++i) tags += (i ? ", " : "") + service.Tags[i];

  std::ostringstream text;
  sdk::skyloft::terminal::PrintableTable table(text, {"", ""});
  table.Add({T("ID"), shown(service.ID)});
  table.Add({T("Name"), shown(service.Name)});
  table.Add({T("Kind"), shown(service.Kind)});
  table.Add({T("Provider"), shown(service.Provider.Name)});
  table.Add({T("Tags"), shown(tags)});
  table.Add({T("Description"), shown(description)});
  table.Add({T("Active"), yesNo(service.Metadata.Service.Active)});
  table.Add({T("Bindable"), yesNo(service.Metadata.Service.Bindable)});
  table.Add({T("RC Compatible"), yesNo(service.Metadata.RCCompatible)});
  table.Add({T("RC Provisionable"), yesNo(service.Metadata.Service.Provisionable)});

  if (service.Children.empty()) {
    table.Add({T("Children"), T("No children found")});
  } else {
    std::ostringstream treeText;
    ui::TreeTable tree;
    tree.t = std::make_shared<sdk::skyloft::terminal::PrintableTable>(
        treeText, std::vector<std::string>{T("Name"), T("Kind"), T("ID"), T("RC Compatible")});
    tree.w = &treeText;
    for (const Entry& child : service.Children) tree.Add(std::make_shared<node>(child));
    tree.Print();
    std::string children = treeText.str();
    if (!children.empty() && children.back() == '\n') children.pop_back();
    table.Add({T("Children"), children});
  }
  table.Print();
  return text.str();
}

}  // namespace plugin::commands
