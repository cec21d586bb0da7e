// service-metadata-verify over a repository that forks in process: which
// fork serves which request, and how the fetching threads allocate.

#include "plugin/commands/service_metadata_verify.h"
#include "sdk/skyloft/terminal/ui.h"
#include "support/death_test.h"
#include "support/fake_context.h"
#include "support/scoped_colors.h"
#include "support/scoped_env.h"
#include "unit/plugin/testing_fakes.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>

namespace plugin::commands::pool {
namespace {

using models::Entry;
using plugin::testing::E;
using sdk::common::Error;
using sdk::common::Fail;
using sdk::common::NewError;
using sdk::common::Result;

// The catalog every fork answers from: `services` services, each with one
// plan of two deployments, every third one hybrid. Notes how many children
// requests each fork served (the root repository is fork 0, the forks are
// numbered from 1 in the order made); `onChildren` runs before each answer.
struct Shared {
  explicit Shared(int n) : services(n) {}
  const int services;
  std::mutex mu;
  std::condition_variable changed;
  int forks = 0;
  std::map<int, int> childrenServed;
  std::function<void(int fork, std::unique_lock<std::mutex>& lock)> onChildren;
};

class ForkingRepository : public api::ResourceCatalogRepository {
 public:
  ForkingRepository(Shared& shared, int number) : s_(shared), number_(number) {}

  Result<Entry> DrillDown(const std::string&, int, bool) override { return Fail(NewError("unused")); }
  Result<Entry> Get(const std::string&, bool) override { return Fail(NewError("unused")); }
  Error ReloadFromCF(const models::ServiceIdentification&, bool) override { return NewError("unused"); }

  Result<std::vector<Entry>> Search(const std::optional<api::SearchOption>&, bool, bool) override {
    std::vector<Entry> out;
    for (int i = 0; i < s_.services; ++i)
      out.push_back(E("service", "s" + std::to_string(i), i % 3 != 0));
    return out;
  }

  Result<std::vector<Entry>> GetChildren(const std::string& id, const std::string& kind) override {
    {
      std::unique_lock lock(s_.mu);
      if (s_.onChildren) s_.onChildren(number_, lock);
      ++s_.childrenServed[number_];
      s_.changed.notify_all();
    }
    const std::string name = id.substr(id.rfind(':') + 1);
    if (kind == "*") return std::vector<Entry>{E("plan", name + "-p", true)};
    return std::vector<Entry>{E("deployment", name + "-d1", true, "eu"),
                              E("deployment", name + "-d2", false)};
  }

  std::unique_ptr<ResourceCatalogRepository> Fork() override {
    std::lock_guard lock(s_.mu);
    return std::make_unique<ForkingRepository>(s_, ++s_.forks);
  }

 private:
  Shared& s_;
  const int number_;
};

std::string verifyAll(Shared& shared, int connections) {
  support::ScopedEnv env("OFFERKEEP_MAX_CONNECTIONS", std::to_string(connections));
  support::PublicCloudContext context;
  std::istringstream in;
  std::ostringstream out;
  auto ui = sdk::skyloft::terminal::NewUI(in, out);
  ServiceMetadataVerify cmd(
      [&shared](sdk::plugin::PluginContext&) -> std::unique_ptr<api::ResourceCatalogRepository> {
        return std::make_unique<ForkingRepository>(shared, 0);
      });
  cmd.Setup(*ui, context);
  Error err = cmd.Run(sdk::common::cli::Context({}, {}));
  return out.str() + "error: " + sdk::common::ErrorText(err);
}

// With two connections, one walks the search and one thread fetches; while
// the walk waits for a service that thread holds, the walk's own fork
// fetches the services queued behind it.
TEST(ServiceMetadataVerifyPool, TheWalksForkFetchesChildrenWhileTheWalkWaits) {
  support::ScopedColors colors(false);
  Shared one(12);
  const std::string sequential = verifyAll(one, 1);
  for (const char* text : {"Service s1 is hybrid.", "found between plan s0-p and its parent.",
                           "Verification passed for service s11"})
    EXPECT_NE(sequential.find(text), std::string::npos) << text;

  Shared two(12);
  bool threadStarted = false;
  // Fork 1 walks, fork 2 is the thread's. The thread's first request waits
  // until the walk's fork has served one, and the walk's first waits until
  // the thread has started one (bounded: a walk that never fetches fails
  // the checks below instead of hanging).
  two.onChildren = [&](int fork, std::unique_lock<std::mutex>& lock) {
    auto wait = [&](auto done) { two.changed.wait_for(lock, std::chrono::seconds(5), done); };
    if (fork == 2 && !threadStarted) {
      threadStarted = true;
      two.changed.notify_all();
      wait([&] { return two.childrenServed[1] > 0; });
    } else if (fork == 1 && two.childrenServed[1] == 0) {
      wait([&] { return threadStarted; });
    }
  };
  EXPECT_EQ(verifyAll(two, 2), sequential);
  EXPECT_EQ(two.forks, 2);
  EXPECT_GT(two.childrenServed[1], 0) << "the walk's fork served no children request";
  EXPECT_GT(two.childrenServed[2], 0);
  EXPECT_EQ(two.childrenServed[0], 0);
  EXPECT_EQ(two.childrenServed[1] + two.childrenServed[2], 2 * 12);
}

// Under AddressSanitizer the allocator is the sanitizer's, whose arenas
// malloc_info does not see. GCC announces it with a macro, clang as a feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OFFERKEEP_GLIBC_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define OFFERKEEP_GLIBC_ALLOCATOR 0
#endif
#endif
#if !defined(OFFERKEEP_GLIBC_ALLOCATOR) && defined(__GLIBC__)
#define OFFERKEEP_GLIBC_ALLOCATOR 1
#endif

#if OFFERKEEP_GLIBC_ALLOCATOR
// The number of arenas glibc's allocator has made so far: one "<heap nr=...>"
// element each in malloc_info's report.
int allocatorArenas() {
  char* text = nullptr;
  size_t size = 0;
  FILE* report = open_memstream(&text, &size);
  if (!report || malloc_info(0, report) != 0) return -1;
  std::fclose(report);
  int heaps = 0;
  for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) ++heaps;
  std::free(text);
  return heaps;
}

// In a process of its own, so that no earlier test has made arenas.
void RunPooledVerificationAndCountArenas() {
  const int before = allocatorArenas();
  Shared shared(64);
  verifyAll(shared, 8);
  const int after = allocatorArenas();
  std::fprintf(stderr, "arenas before %d, after %d\n", before, after);
  std::exit(before == 1 && after > 2 ? 0 : 1);
}

// Threads that all allocate from one arena queue on its lock for every
// string and JSON value they build; each fetching thread gets an arena of
// its own.
TEST(ServiceMetadataVerifyPool, TheFetchingThreadsDoNotShareOneAllocatorArena) {
  BEGIN_THREADSAFE_DEATH_TEST();
  EXPECT_EXIT(RunPooledVerificationAndCountArenas(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace plugin::commands::pool
