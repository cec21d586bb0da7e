#include "sdk/common/rest/posix/pre_connect.h"

#include "sdk/platform/posix/system.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <thread>

namespace sdk::common::rest {
namespace {

// One started connection, shared by the thread that resolves and opens it
// and by whoever takes it or gives it up.
struct Attempt {
  std::mutex mu;
  // Set while the name is being resolved; whoever gives the attempt up
  // meanwhile leaves the socket to the thread, which then opens none.
  bool resolving = true;
  bool given_up = false;
  int fd = -1;
  sockaddr_storage address{};
  // The host has more than one address: libcurl may try the next one
  // while the first is slow, so a connection not yet made is not waited for.
  bool several = false;
};

// The process's current attempt. Never destroyed: a resolving thread may
// still run while the process exits.
struct Slot {
  std::mutex mu;
  std::shared_ptr<Attempt> current;
  // Whether `current` is set, for the question every request asks without
  // taking the lock (after the first request the answer stays false).
  std::atomic<bool> held{false};
};

Slot& TheSlot() {
  static Slot* slot = new Slot;
  return *slot;
}

void Resolve(const std::shared_ptr<Attempt>& attempt, const std::string& host, const std::string& port,
             bool numeric = false) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (numeric ? AI_NUMERICHOST : 0);
  addrinfo* found = nullptr;
  const bool resolved = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) == 0 && found;

  std::lock_guard lock(attempt->mu);
  attempt->resolving = false;
  if (resolved && !attempt->given_up && found->ai_addrlen <= sizeof attempt->address) {
    // Only a connection still being made is kept: libcurl versions that
    // call connect on the socket all the same then get its result (Linux
    // reports a pending connection made as success, once), where a socket
    // already connected would give them EISCONN.
    const int fd = platform::posix::NewNonBlockingSocket(found->ai_family, SOCK_STREAM, found->ai_protocol);
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0 && errno == EINPROGRESS) {
      attempt->fd = fd;
      std::memcpy(&attempt->address, found->ai_addr, found->ai_addrlen);
      attempt->several = found->ai_next != nullptr;
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  if (found) ::freeaddrinfo(found);
}

bool SameAddress(const sockaddr_storage& ours, int family, const sockaddr* theirs, socklen_t length) {
  if (ours.ss_family != family) return false;
  if (family == AF_INET && length >= sizeof(sockaddr_in)) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(ours);
    const auto* b = reinterpret_cast<const sockaddr_in*>(theirs);
    return a.sin_port == b->sin_port && a.sin_addr.s_addr == b->sin_addr.s_addr;
  }
  if (family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(ours);
    const auto* b = reinterpret_cast<const sockaddr_in6*>(theirs);
    return a.sin6_port == b->sin6_port && a.sin6_scope_id == b->sin6_scope_id &&
           std::memcmp(&a.sin6_addr, &b->sin6_addr, sizeof a.sin6_addr) == 0;
  }
  return false;
}

// Whether the connection on `fd` is made by `deadline`; false as soon as it fails.
bool Connected(int fd, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLOUT, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 &&
           !(p.revents & (POLLERR | POLLHUP));
  }
}

// Takes the slot's attempt away, so that no one else can take or give it up.
std::shared_ptr<Attempt> Detach() {
  Slot& slot = TheSlot();
  std::lock_guard lock(slot.mu);
  slot.held.store(false, std::memory_order_release);
  return std::move(slot.current);
}

}  // namespace

bool StartPreConnect(const std::string& host, const std::string& port) {
  // The hand-over relies on how the system answers a second connect (above).
  if (!platform::posix::RepeatedConnectAnswersMadeConnection()) return false;
  Slot& slot = TheSlot();
  std::lock_guard lock(slot.mu);
  if (slot.current) return false;
  auto attempt = std::make_shared<Attempt>();
  // An address needs no resolving: the connection starts here.
  in6_addr bytes;
  if (::inet_pton(AF_INET, host.c_str(), &bytes) == 1 || ::inet_pton(AF_INET6, host.c_str(), &bytes) == 1) {
    Resolve(attempt, host, port, true);
  } else {
    try {
      std::thread([attempt, host, port] { Resolve(attempt, host, port); }).detach();
    } catch (const std::system_error&) {
      return false;
    }
  }
  slot.current = std::move(attempt);
  slot.held.store(true, std::memory_order_release);
  return true;
}

bool PreConnectPending() { return TheSlot().held.load(std::memory_order_acquire); }

int TakePreConnected(int family, int socktype, const sockaddr* address, socklen_t length,
                     std::chrono::steady_clock::time_point deadline) {
  std::shared_ptr<Attempt> attempt = Detach();
  if (!attempt) return -1;
  int fd = -1;
  bool several = false;
  {
    std::lock_guard lock(attempt->mu);
    if (attempt->resolving) {
      attempt->given_up = true;
      return -1;
    }
    fd = attempt->fd;
    several = attempt->several;
    if (fd < 0) return -1;
    if (socktype != SOCK_STREAM || !SameAddress(attempt->address, family, address, length)) {
      ::close(fd);
      return -1;
    }
  }
  if (several) deadline = std::chrono::steady_clock::now();
  if (Connected(fd, deadline)) return fd;
  ::close(fd);
  return -1;
}

void SettlePreConnect() {
  std::shared_ptr<Attempt> attempt = Detach();
  if (!attempt) return;
  std::lock_guard lock(attempt->mu);
  if (attempt->resolving) {
    attempt->given_up = true;
  } else if (attempt->fd >= 0) {
    ::close(attempt->fd);
  }
}

}  // namespace sdk::common::rest
