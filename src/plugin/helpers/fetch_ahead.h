#pragma once

#include "sdk/common/error.h"
#include "sdk/common/memory_reserve.h"

#include <system_error>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace plugin::helpers {

// Connections a run may keep open when OFFERKEEP_MAX_CONNECTIONS does not say.
inline constexpr int kDefaultMaxConnections = 8;
// The most connections OFFERKEEP_MAX_CONNECTIONS can ask for.
inline constexpr int kMostConnections = 64;

// The connection count from the text of OFFERKEEP_MAX_CONNECTIONS: a decimal
// number from 1 up (larger than kMostConnections counts as kMostConnections);
// absent, empty, anything that is not wholly digits, 0 or less give
// kDefaultMaxConnections.
int parseMaxConnections(std::optional<std::string_view> text);
// parseMaxConnections of the environment's OFFERKEEP_MAX_CONNECTIONS.
int MaxConnections();

// Runs jobs ahead on worker threads and hands their results back in the
// order the jobs were submitted. Each worker thread has a worker object of
// its own (such as a client with its own connection), which it alone uses
// while the pool runs. Submit, Ready, Next and Stop belong to the one
// thread that owns the pool.
//
// Without threads (`threaded` false) nothing runs ahead: Next runs the
// oldest job itself on the first worker object, so a window of one gives
// strictly sequential work.
//
// With threads, the owner may lend a worker object of its own (`owner`,
// such as the client it walks a listing with): while Next waits for the
// oldest result, the owner runs jobs that no thread has started yet on it,
// so that its connection does not sit idle between its own requests.
//
// `Out` holds a result or an error (sdk::common::Result): a job that throws
// gives its exception's text as that job's error, on a worker thread as on
// the owner's.
template <typename Worker, typename In, typename Out>
class FetchAhead {
  static_assert(std::is_constructible_v<Out, std::unexpected<sdk::common::Error>>,
                "a job's result must be able to hold an error");

 public:
  // Runs one job. `cancelled` turns true once the pool stops (and is
  // notified, so a job may wait on it); a job of several steps may give up
  // between them, as its result is dropped then.
  using Work = std::function<Out(Worker& worker, const In& job, const std::atomic<bool>& cancelled)>;

  // `window`: how many jobs may be submitted and not yet taken by Next
  // (Full says when it is reached). When a thread cannot be started the
  // pool works with the ones it has, or without threads when it has none
  // (then on `owner` when given, else on the first worker object).
  FetchAhead(std::vector<Worker*> workers, Work work, std::size_t window, bool threaded,
             Worker* owner = nullptr)
      : workers_(std::move(workers)), work_(std::move(work)), window_(window ? window : 1), owner_(owner) {
    if (!threaded) return;
    for (Worker* worker : workers_) {
      try {
        threads_.emplace_back([this, worker] { serve(*worker); });
      } catch (const std::system_error&) {
        break;
      }
    }
    if (threads_.empty() && owner_) workers_.insert(workers_.begin(), owner_);
  }

  ~FetchAhead() { Stop(); }

  FetchAhead(const FetchAhead&) = delete;
  FetchAhead& operator=(const FetchAhead&) = delete;

  std::size_t InFlight() const { return inFlight_.size(); }
  bool Full() const { return inFlight_.size() >= window_; }

  void Submit(In job) {
    auto task = std::make_shared<Task>(std::move(job));
    inFlight_.push_back(task);
    if (threads_.empty()) return;
    {
      std::lock_guard lock(mu_);
      pending_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

  // Whether the oldest job's result is there, so that Next would not wait.
  bool Ready() {
    if (inFlight_.empty() || threads_.empty()) return false;
    std::lock_guard lock(mu_);
    return inFlight_.front()->out.has_value();
  }

  // The oldest job and its result, waiting for it when needed (and running
  // the jobs no thread has started on the owner's worker meanwhile, the
  // oldest first). Requires InFlight() > 0.
  std::pair<In, Out> Next() {
    std::shared_ptr<Task> task = std::move(inFlight_.front());
    inFlight_.pop_front();
    if (threads_.empty()) {
      task->out.emplace(run(*workers_.front(), task->in));
    } else {
      std::unique_lock lock(mu_);
      while (!task->out.has_value()) {
        if (!owner_ || pending_.empty()) {
          done_.wait(lock, [&] { return task->out.has_value() || (owner_ && !pending_.empty()); });
          continue;
        }
        std::shared_ptr<Task> lent = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        Out out = run(*owner_, lent->in);
        lock.lock();
        lent->out.emplace(std::move(out));
      }
    }
    return {std::move(task->in), std::move(*task->out)};
  }

  // Drops the jobs that no thread has started, lets the running ones end
  // and joins every thread. Later calls do nothing.
  void Stop() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
      cancelled_ = true;
      pending_.clear();
    }
    wake_.notify_all();
    cancelled_.notify_all();
    for (std::thread& t : threads_) {
      if (t.joinable()) t.join();
    }
    inFlight_.clear();
  }

 private:
  struct Task {
    explicit Task(In job) : in(std::move(job)) {}
    In in;
    std::optional<Out> out;  // under mu_ while threads run
  };

  Out run(Worker& worker, const In& job) {
    try {
      return work_(worker, job, cancelled_);
    } catch (const std::bad_alloc&) {
      return sdk::common::Fail(sdk::common::NewError(sdk::common::kOutOfMemoryText));
    } catch (const std::exception& e) {
      return sdk::common::Fail(sdk::common::NewError(std::string("unexpected error: ") + e.what()));
    } catch (...) {
      return sdk::common::Fail(sdk::common::NewError("unexpected error"));
    }
  }

  void serve(Worker& worker) {
    while (true) {
      std::shared_ptr<Task> task;
      {
        std::unique_lock lock(mu_);
        wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        if (stopping_) return;
        task = std::move(pending_.front());
        pending_.pop_front();
      }
      Out out = run(worker, task->in);
      {
        std::lock_guard lock(mu_);
        task->out.emplace(std::move(out));
      }
      done_.notify_all();
    }
  }

  std::vector<Worker*> workers_;
  Work work_;
  std::size_t window_;
  Worker* owner_;
  // The owner's jobs in submission order, until Next takes them.
  std::deque<std::shared_ptr<Task>> inFlight_;

  std::mutex mu_;
  std::condition_variable wake_;  // a job to start, or the stop
  std::condition_variable done_;  // a job has its result
  std::deque<std::shared_ptr<Task>> pending_;
  bool stopping_ = false;
  std::atomic<bool> cancelled_{false};
  std::vector<std::thread> threads_;
};

}  // namespace plugin::helpers
