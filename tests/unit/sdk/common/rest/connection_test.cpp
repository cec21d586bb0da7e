// The transport's use of connections, against a server written on bare
// sockets so that a test decides when each connection is closed.
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/posix/pre_connect.h"
#include "support/fake_server.h"
#include "support/latch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <netdb.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sdk::common::rest {
namespace {

// One loopback port whose accepted connections are handed, in order, to the
// given functions (one thread each); a connection beyond them is closed.
class SocketServer {
 public:
  using Script = std::function<void(int fd)>;
  explicit SocketServer(std::vector<Script> scripts) : scripts_(std::move(scripts)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listen_, 16) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] {
      while (true) {
        int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        size_t n;
        {
          std::lock_guard lock(mu_);
          n = static_cast<size_t>(accepted_++);
        }
        acceptedChanged_.notify_all();
        if (n >= scripts_.size()) {
          ::close(fd);
          continue;
        }
        {
          std::lock_guard lock(mu_);
          open_.insert(fd);
        }
        workers_.emplace_back([this, n, fd] {
          scripts_[n](fd);
          std::lock_guard lock(mu_);
          open_.erase(fd);
          ::close(fd);  // a reset when the script asked for one
        });
      }
    });
  }
  ~SocketServer() {
    ::shutdown(listen_, SHUT_RDWR);
    acceptor_.join();
    ::close(listen_);
    {
      // A script waiting for a client's next request ends here.
      std::lock_guard lock(mu_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : workers_) t.join();
  }

  std::string URL() const { return "http://127.0.0.1:" + Port(); }
  std::string Port() const { return std::to_string(port_); }
  int Accepted() const { return accepted_; }
  // Whether `n` connections have been accepted, waiting for them when needed
  // (a bounded wait).
  bool WaitForAccepted(int n) {
    std::unique_lock lock(mu_);
    return acceptedChanged_.wait_for(lock, support::kEventWait, [&] { return accepted_ >= n; });
  }

 private:
  std::vector<Script> scripts_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<int> accepted_{0};
  std::mutex mu_;
  std::condition_variable acceptedChanged_;
  std::set<int> open_;  // connections a script still holds
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

// Reads one request head and the body its Content-Length announces; false
// when the connection ends first.
bool ReadRequest(int fd, std::string* got = nullptr) {
  std::string data;
  char buf[4096];
  size_t body = std::string::npos;
  while (true) {
    size_t end = data.find("\r\n\r\n");
    if (end != std::string::npos) {
      if (body == std::string::npos) {
        body = 0;
        size_t cl = data.find("Content-Length: ");
        if (cl != std::string::npos && cl < end) body = std::stoul(data.substr(cl + 16));
      }
      if (data.size() >= end + 4 + body) {
        if (got) *got = data;
        return true;
      }
    }
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    data.append(buf, static_cast<size_t>(n));
  }
}

void Answer(int fd, const std::string& body) {
  std::string text =
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n" + body;
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Ends the connection with a reset instead of an orderly close.
void Reset(int fd) {
  linger l{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

// A connection is never handed from one thread to another (libcurl does
// not support using one connection from threads that run at the same
// time), while one thread reuses its own whatever transport it sends with.
TEST(Connections, EachThreadKeepsItsOwn) {
  support::FakeServer server{support::FakeServer::StrictOptions()};
  server.On("GET", "/n", support::Reply(200, "{}"));
  Client shared{NewHTTPTransport(), {}};
  auto get = [&](Client& client) {
    EXPECT_EQ(ErrorOf(client.Do(NewRequest("GET", server.URL() + "/n"))), nullptr);
  };

  get(shared);
  std::thread([&] {
    get(shared);
    Client own{NewHTTPTransport(), {}};
    get(own);
  }).join();
  EXPECT_EQ(server.Connections(), 2);
  get(shared);
  EXPECT_EQ(server.Connections(), 2);
  EXPECT_EQ(server.Requests().size(), 4u);
}

// Reads a request head only.
bool ReadHead(int fd) {
  std::string data;
  char c;
  while (data.find("\r\n\r\n") == std::string::npos) {
    if (::read(fd, &c, 1) != 1) return false;
    data.push_back(c);
  }
  return true;
}

// The server answers a first request, then resets the kept-alive connection
// while the second one is still being sent (its body is larger than the
// socket buffers). Whether libcurl sees the reset while sending, which it
// reports as a send failure without trying again, or while reading, where
// it tries again by itself, is a matter of timing. Either way a method that
// may be sent twice is sent once more on a new connection, once.
TEST(Connections, KeptConnectionClosedBeforeTheAnswerIsTriedOnceMore) {
  const std::string large(8 << 20, 'x');
  for (int round = 0; round < 3; ++round) {
    for (const char* method : {"GET", "PUT", "DELETE"}) {
      SCOPED_TRACE(std::string(method) + " round " + std::to_string(round));
      std::atomic<int> answered_on_new{0};
      SocketServer server({[](int fd) {
                             ASSERT_TRUE(ReadRequest(fd));
                             Answer(fd, R"({"n":1})");
                             ASSERT_TRUE(ReadHead(fd));
                             Reset(fd);
                           },
                           [&](int fd) {
                             std::string got;
                             if (!ReadRequest(fd, &got)) return;
                             EXPECT_TRUE(got.starts_with(std::string(method) + " /x ")) << got.substr(0, 40);
                             EXPECT_TRUE(got.ends_with(large));
                             ++answered_on_new;
                             Answer(fd, R"({"n":2})");
                           }});
      Client client{NewHTTPTransport(), {}};
      ASSERT_EQ(ErrorOf(client.Do(NewRequest(method, server.URL() + "/x").Body(std::string("{}")))), nullptr);
      nlohmann::json out;
      Result<HTTPResponse> r = client.Do(NewRequest(method, server.URL() + "/x").Body(large), out);
      ASSERT_EQ(ErrorOf(r), nullptr) << ErrorText(ErrorOf(r));
      EXPECT_EQ(out, nlohmann::json({{"n", 2}}));
      EXPECT_EQ(answered_on_new, 1);
    }
  }
}

// A new connection that fails before the answer is not tried again.
TEST(Connections, NewConnectionClosedBeforeTheAnswerIsAnError) {
  SocketServer server({[](int fd) {
                         ASSERT_TRUE(ReadHead(fd));
                         Reset(fd);
                       },
                       [](int fd) {
                         if (ReadRequest(fd)) Answer(fd, "{}");
                       }});
  Result<HTTPResponse> r = Client{NewHTTPTransport(), {}}.Do(NewRequest("GET", server.URL() + "/x"));
  EXPECT_THAT(ErrorText(ErrorOf(r)), testing::StartsWith("Get \"" + server.URL() + "/x\": "));
  EXPECT_EQ(server.Accepted(), 1);
}

// Whether a connection waits on the listening socket, waiting for one when
// needed (a bounded wait).
bool ConnectionWaits(int listener) {
  pollfd p{listener, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(support::kEventWait.count())) == 1;
}

// A connection started ahead (as the process's first request starts one
// while libcurl loads) carries the request to its address: the server sees
// no second connection, and would close one.
TEST(PreConnect, StartedConnectionCarriesTheRequestToItsAddress) {
  SocketServer server({[](int fd) {
    ASSERT_TRUE(ReadRequest(fd));
    Answer(fd, R"({"n":1})");
  }});
  ASSERT_TRUE(StartPreConnect("127.0.0.1", server.Port()));
  EXPECT_FALSE(StartPreConnect("127.0.0.1", server.Port()));  // one at a time
  ASSERT_TRUE(server.WaitForAccepted(1));

  nlohmann::json out;
  Result<HTTPResponse> r = Client{NewHTTPTransport(), {}}.Do(NewRequest("GET", server.URL() + "/x"), out);
  ASSERT_EQ(ErrorOf(r), nullptr) << ErrorText(ErrorOf(r));
  EXPECT_EQ(out, nlohmann::json({{"n", 1}}));
  EXPECT_EQ(server.Accepted(), 1);
  EXPECT_FALSE(PreConnectPending());
}

// One started to another address is closed, and the request makes its own.
TEST(PreConnect, StartedConnectionToAnotherAddressIsClosed) {
  std::atomic<bool> closed{false};
  support::Latch ended;
  SocketServer other({[&](int fd) {
    char c;
    closed = ::read(fd, &c, 1) == 0;
    ended.Open();
  }});
  SocketServer server({[](int fd) {
    ASSERT_TRUE(ReadRequest(fd));
    Answer(fd, "{}");
  }});
  ASSERT_TRUE(StartPreConnect("127.0.0.1", other.Port()));
  ASSERT_TRUE(other.WaitForAccepted(1));

  Result<HTTPResponse> r = Client{NewHTTPTransport(), {}}.Do(NewRequest("GET", server.URL() + "/x"));
  ASSERT_EQ(ErrorOf(r), nullptr) << ErrorText(ErrorOf(r));
  EXPECT_EQ(server.Accepted(), 1);
  // Before the servers go (they would end the connection themselves).
  EXPECT_TRUE(ended.WaitFor(support::kEventWait));
  EXPECT_TRUE(closed);
}

// A refused connection is left aside: the request's own attempt gives the
// error it gives without one (but for the milliseconds it counts).
TEST(PreConnect, RefusedStartedConnectionLeavesTheErrorAsItWas) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), len), 0);
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ::close(s);  // nothing listens there now
  const std::string port = std::to_string(ntohs(addr.sin_port));
  auto error = [&] {
    std::string text = ErrorText(
        ErrorOf(Client{NewHTTPTransport(), {}}.Do(NewRequest("GET", "http://127.0.0.1:" + port + "/x"))));
    std::erase_if(text, [](unsigned char c) { return std::isdigit(c); });
    return text;
  };

  // Started here first: the process's first request would start one itself.
  ASSERT_TRUE(StartPreConnect("127.0.0.1", port));
  const std::string with = error();
  EXPECT_FALSE(PreConnectPending());
  const std::string without = error();
  EXPECT_EQ(with, without);
  EXPECT_THAT(without, testing::HasSubstr("Failed to connect"));
}

// A name is resolved on a thread; the connection goes to its first address,
// and only a socket for that very address takes it.
TEST(PreConnect, NameIsResolvedToItsFirstAddress) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  ASSERT_EQ(::getaddrinfo("localhost", nullptr, &hints, &found), 0);
  sockaddr_storage address{};
  std::memcpy(&address, found->ai_addr, found->ai_addrlen);
  const socklen_t length = found->ai_addrlen;
  ::freeaddrinfo(found);
  int listener = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  auto* at = reinterpret_cast<sockaddr*>(&address);
  socklen_t len = length;
  if (::bind(listener, at, len) != 0) GTEST_SKIP() << "cannot listen on localhost's first address";
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, at, &len), 0);
  const std::uint16_t port =
      ntohs(address.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(at)->sin_port
                                         : reinterpret_cast<sockaddr_in6*>(at)->sin6_port);
  const auto soon = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(5); };

  ASSERT_TRUE(StartPreConnect("localhost", std::to_string(port)));
  ASSERT_TRUE(ConnectionWaits(listener));
  const int fd = TakePreConnected(address.ss_family, SOCK_STREAM, at, length, soon());
  ASSERT_GE(fd, 0);
  const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_EQ(::write(fd, "x", 1), 1);
  char c = 0;
  EXPECT_EQ(::read(accepted, &c, 1), 1);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(TakePreConnected(address.ss_family, SOCK_STREAM, at, length, soon()), -1);  // taken once
  ::close(fd);
  ::close(accepted);

  // Another port of the same host: the connection is closed, not handed out.
  ASSERT_TRUE(StartPreConnect("localhost", std::to_string(port)));
  ASSERT_TRUE(ConnectionWaits(listener));
  sockaddr_storage other = address;
  auto* other_port = address.ss_family == AF_INET ? &reinterpret_cast<sockaddr_in*>(&other)->sin_port
                                                  : &reinterpret_cast<sockaddr_in6*>(&other)->sin6_port;
  *other_port = htons(static_cast<std::uint16_t>(port + 1));
  EXPECT_EQ(
      TakePreConnected(address.ss_family, SOCK_STREAM, reinterpret_cast<sockaddr*>(&other), length, soon()),
      -1);
  const int second = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  timeval wait{5, 0};  // a read error rather than a hang if it stays open
  ::setsockopt(second, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  EXPECT_EQ(::read(second, &c, 1), 0);  // closed by the other side
  ::close(second);
  ::close(listener);
}

}  // namespace
}  // namespace sdk::common::rest
