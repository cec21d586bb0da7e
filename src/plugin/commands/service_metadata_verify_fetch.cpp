#include "plugin/commands/service_metadata_verify_fetch.h"

#include "plugin/commands/service_metadata_verify_rules.h"
#include "plugin/commands/shown.h"
#include "plugin/errors/composed_error.h"
#include "plugin/helpers/fetch_ahead.h"
#include "plugin/i18n/t.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace plugin::commands {

using i18n::T;
using models::Entry;
using sdk::common::Error;
using sdk::common::Fail;
using sdk::common::NewError;
using sdk::common::Result;

namespace {

// Fetches the children of services ahead on the worker repositories, one
// service a job, and gives the services back in search order.
using ChildrenFetcher =
    helpers::FetchAhead<api::ResourceCatalogRepository, Entry, Result<std::vector<Entry>>>;

// Jobs a worker may have queued ahead of the walk.
constexpr std::size_t kJobsPerWorker = 4;

}  // namespace

Result<std::vector<Entry>> getPlanOrFavorChildren(api::ResourceCatalogRepository& repository,
                                                  const std::string& id, const std::atomic<bool>* cancelled) {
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

Result<Entry> getService(api::ResourceCatalogRepository& repository, const std::string& name) {
  api::SearchOption option;
  option.Query = api::Query().Keyword(name).Keyword("kind:service").Keyword("kind:iaas");
  Result<std::vector<Entry>> found = repository.Search(option, false, false);
  if (!found) return Fail(found.error());

  for (Entry& e : *found) {
    if (e.Name != name || !isOffering(e)) continue;
    Result<std::vector<Entry>> children = getPlanOrFavorChildren(repository, e.ID);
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
// handed over one by one in search order, on this thread. With one
// connection (or a repository that cannot be forked) the walk and the
// fetches take turns on this thread, in the order of a sequential run.
Error forEachServiceWithChildren(api::ResourceCatalogRepository& repository, const ServiceVisit& visit) {
  api::SearchOption option;
  option.Query = api::Query().Keyword("kind:service").Keyword("kind:iaas");

  std::vector<std::unique_ptr<api::ResourceCatalogRepository>> forks;
  if (const int connections = helpers::MaxConnections(); connections > 1) {
    for (int i = 0; i < connections; ++i) {
      std::unique_ptr<api::ResourceCatalogRepository> fork = repository.Fork();
      if (!fork) {
        forks.clear();
        break;
      }
      forks.push_back(std::move(fork));
    }
  }
  const bool ahead = !forks.empty();
  api::ResourceCatalogRepository& walker = ahead ? *forks.front() : repository;
  std::vector<api::ResourceCatalogRepository*> workers;
  for (size_t i = 1; i < forks.size(); ++i) workers.push_back(forks[i].get());
  if (!ahead) workers.push_back(&repository);

  ChildrenFetcher fetcher(
      workers,
      [](api::ResourceCatalogRepository& worker, const Entry& service, const std::atomic<bool>& cancelled) {
        return getPlanOrFavorChildren(worker, service.ID, &cancelled);
      },
      ahead ? kJobsPerWorker * forks.size() : 1, ahead, ahead ? &walker : nullptr);

  Error stop;
  // Hands over the oldest fetched service; false when the walk must end.
  auto visitNext = [&] {
    auto [service, children] = fetcher.Next();
    stop = visit(std::move(service), std::move(children));
    return !stop;
  };

  Error searchErr = walker.SearchEach(option, false, [&](Entry&& entry) {
    if (!isOffering(entry)) return true;
    fetcher.Submit(std::move(entry));
    while (fetcher.Full() || fetcher.Ready()) {
      if (!visitNext()) return false;
    }
    return true;
  });
  // The services read before a failing page are handed over first, as one
  // at a time would have; one of them may end the walk before the page's
  // error shows.
  while (!stop && fetcher.InFlight() > 0) visitNext();
  fetcher.Stop();

  if (stop) return stop;
  return searchErr;
}

}  // namespace plugin::commands
