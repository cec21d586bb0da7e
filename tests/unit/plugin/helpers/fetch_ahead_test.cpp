#include "plugin/helpers/fetch_ahead.h"

#include "sdk/common/error.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>

namespace plugin::helpers {
namespace {

TEST(MaxConnections, FromTheEnvironment) {
  const struct {
    std::optional<std::string> value;
    int connections;
  } cases[] = {
      {std::nullopt, 8}, {"", 8},    {"1", 1},   {"3", 3},
      {"016", 16},       {"64", 64}, {"65", 64}, {"0", 8},
      {"-2", 8},         {"+2", 8},  {" 2", 8},  {"2 ", 8},
      {"2x", 8},         {"x", 8},   {"1.5", 8}, {"99999999999999999999999", 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("<unset>"));
    support::ScopedEnv env("OFFERKEEP_MAX_CONNECTIONS", c.value);
    EXPECT_EQ(MaxConnections(), c.connections);
  }
}

// A worker that notes which jobs it ran.
struct Worker {
  std::vector<int> ran;
};

using sdk::common::ErrorText;
using sdk::common::Result;
using Pool = FetchAhead<Worker, int, Result<int>>;

TEST(FetchAhead, ResultsComeInSubmissionOrderWhateverOrderTheyFinishIn) {
  // The first job ends only after every other one has: the workers take
  // jobs in order, so one holds job 0 while the others run jobs 1 to 7.
  std::mutex mu;
  std::condition_variable changed;
  std::vector<int> finished;
  auto work = [&](Worker& w, const int& job, const std::atomic<bool>&) -> Result<int> {
    std::unique_lock lock(mu);
    if (job == 0) {
      // Bounded, so that a pool that ran the jobs in one thread fails the test instead of hanging it.
      changed.wait_for(lock, std::chrono::seconds(10), [&] { return finished.size() == 7; });
    }
    w.ran.push_back(job);
    finished.push_back(job);
    changed.notify_all();
    return job * 10;
  };
  Worker a, b, c;
  Pool pool({&a, &b, &c}, work, 8, true);
  for (int job = 0; job < 8; ++job) pool.Submit(job);
  EXPECT_TRUE(pool.Full());
  for (int job = 0; job < 8; ++job) {
    auto [in, out] = pool.Next();
    EXPECT_EQ(in, job);
    EXPECT_EQ(out, job * 10);
  }
  EXPECT_EQ(pool.InFlight(), 0u);
  pool.Stop();
  ASSERT_EQ(finished.size(), 8u);
  EXPECT_EQ(finished.back(), 0);
  // Every job ran exactly once, spread over the workers.
  std::multiset<int> ran;
  for (const Worker* w : {&a, &b, &c}) ran.insert(w->ran.begin(), w->ran.end());
  EXPECT_EQ(ran, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(FetchAhead, WhileTheOwnerWaitsItRunsTheJobsNoThreadHasStartedOnItsOwnWorker) {
  // The one thread holds job 0 until the owner has run a job (bounded, so
  // that an owner that only waits fails the test instead of hanging it).
  std::mutex mu;
  std::condition_variable changed;
  bool started = false;
  Worker thread, owner;
  auto work = [&](Worker& w, const int& job, const std::atomic<bool>&) -> Result<int> {
    std::unique_lock lock(mu);
    if (job == 0) {
      started = true;
      changed.notify_all();
      changed.wait_for(lock, std::chrono::seconds(10), [&] { return !owner.ran.empty(); });
    }
    w.ran.push_back(job);
    changed.notify_all();
    return job * 10;
  };
  Pool pool({&thread}, work, 4, true, &owner);
  for (int job = 0; job < 4; ++job) pool.Submit(job);
  {
    std::unique_lock lock(mu);
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return started; });
  }
  for (int job = 0; job < 4; ++job) {
    auto [in, out] = pool.Next();
    EXPECT_EQ(in, job);
    EXPECT_EQ(out, job * 10);
  }
  pool.Stop();
  std::lock_guard lock(mu);
  ASSERT_FALSE(owner.ran.empty());
  // The owner took the oldest job waiting, the thread ran job 0.
  EXPECT_EQ(owner.ran.front(), 1);
  std::multiset<int> ran(owner.ran.begin(), owner.ran.end());
  ran.insert(thread.ran.begin(), thread.ran.end());
  EXPECT_EQ(ran, (std::multiset<int>{0, 1, 2, 3}));
  EXPECT_EQ(std::count(thread.ran.begin(), thread.ran.end(), 0), 1);
}

TEST(FetchAhead, WithoutThreadsEachJobRunsWhenItsResultIsAskedFor) {
  Worker only;
  std::vector<std::string> events;
  Pool pool(
      {&only},
      [&events](Worker&, const int& job, const std::atomic<bool>&) -> Result<int> {
        events.push_back("run " + std::to_string(job));
        return job;
      },
      1, false);
  for (int job = 0; job < 3; ++job) {
    pool.Submit(job);
    events.push_back("submitted " + std::to_string(job));
    EXPECT_TRUE(pool.Full());
    EXPECT_FALSE(pool.Ready());
    EXPECT_EQ(pool.Next().second, job);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"submitted 0", "run 0", "submitted 1", "run 1", "submitted 2",
                                              "run 2"}));
}

TEST(FetchAhead, StopDropsTheJobsNotStartedAndCancelsTheRunningOnes) {
  Worker a, b;
  std::mutex mu;
  std::condition_variable startedOne;
  std::set<int> started;
  std::atomic<int> sawCancel{0};
  {
    Pool pool(
        {&a, &b},
        [&](Worker&, const int& job, const std::atomic<bool>& cancelled) -> Result<int> {
          {
            std::lock_guard lock(mu);
            started.insert(job);
          }
          startedOne.notify_all();
          // Not cancelled.wait(false): without futexes (Windows) GCC 12's
          // atomic wait can miss the notify and hang.
          while (!cancelled.load()) std::this_thread::yield();
          ++sawCancel;
          return job;
        },
        100, true);
    for (int job = 0; job < 100; ++job) pool.Submit(job);
    // Both workers are busy with a job each and will stay so until the stop.
    {
      std::unique_lock lock(mu);
      startedOne.wait(lock, [&] { return started.size() == 2; });
    }
    pool.Stop();
    EXPECT_EQ(pool.InFlight(), 0u);
  }  // joined: no job runs after the pool is gone
  EXPECT_EQ(started.size(), 2u);
  EXPECT_EQ(sawCancel, 2);
}

// A job that throws gives its error in its place, with threads and without,
// and the jobs after it still run.
TEST(FetchAhead, AThrowingJobGivesItsErrorAsItsResult) {
  for (bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "threads" : "no threads");
    Worker a, b;
    Pool pool(
        {&a, &b},
        [](Worker&, const int& job, const std::atomic<bool>&) -> Result<int> {
          if (job == 1) throw std::runtime_error("boom");
          if (job == 2) throw 7;
          if (job == 3) throw std::bad_alloc();
          return job;
        },
        5, threaded);
    for (int job = 0; job < 5; ++job) pool.Submit(job);
    std::vector<std::string> got;
    while (pool.InFlight() > 0) {
      Result<int> out = pool.Next().second;
      got.push_back(out ? std::to_string(*out) : ErrorText(out.error()));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"0", "unexpected error: boom", "unexpected error",
                                             "out of memory: the command needs more memory than it may have",
                                             "4"}));
  }
}

}  // namespace
}  // namespace plugin::helpers
