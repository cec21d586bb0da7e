// The only translation unit of the sandbox that includes cpp-httplib.
#include "server.h"

#include "plugin/helpers/fetch_ahead.h"

#include <httplib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace sandbox {
namespace {

// A kept-alive connection holds its thread until the client closes it or
// stays idle for the keep-alive time, and a connection beyond the threads
// waits until then. There are threads for every connection the plug-in may
// open at once, with room for the token services and a second client.
constexpr size_t kThreads = plugin::helpers::kMostConnections + 16;

// Counts the connections handed to the pool: httplib enqueues one task per
// accepted connection.
class CountingQueue : public httplib::TaskQueue {
 public:
  CountingQueue(Platform& platform) : pool_(kThreads), platform_(platform) {}
  void enqueue(std::function<void()> fn) override {
    platform_.CountConnection();
    pool_.enqueue(std::move(fn));
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  Platform& platform_;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

struct Server::Impl {
  Platform& platform;
  std::unique_ptr<httplib::Server> server;
  std::mutex log_mutex;
  std::ofstream log;

  void Log(const httplib::Request& req) {
    std::string line = req.method + "\t" + req.target;
    for (const auto& [name, value] : req.headers) {
      if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
        line += "\t" + name + ": " + value;
      }
    }
    std::lock_guard lock(log_mutex);
    log << line << '\n' << std::flush;
  }

  void Answer(const httplib::Request& req, httplib::Response& res) {
    if (log.is_open()) Log(req);
    Request r;
    r.Method = req.method;
    const std::string& target = req.target;
    size_t q = target.find('?');
    r.Path = target.substr(0, q);
    if (q != std::string::npos)
      r.Query = sdk::common::rest::ParseQuery(std::string_view(target).substr(q + 1));
    for (const auto& [name, value] : req.headers) r.Headers.emplace(Lower(name), value);
    r.Body = req.body;

    std::optional<Fault> fault = platform.TakeFault(r.Method, r.Path);
    int delay = platform.LatencyMs() + (fault ? fault->DelayMs : 0);
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (fault && fault->Close) {
      // Promise twice the body, send half of it, then drop the connection.
      std::string half = fault->Body.empty() ? std::string(64, ' ') : fault->Body;
      res.status = fault->Status ? fault->Status : 200;
      res.set_content_provider(half.size() * 2, "application/json",
                               [half](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) sink.write(half.data(), half.size());
                                 return offset == 0;
                               });
      return;
    }
    Response answer;
    if (fault && fault->Status) {
      answer.Status = fault->Status;
      answer.Body = std::move(fault->Body);
      for (const auto& [name, value] : fault->Headers) {
        if (Lower(name) == "content-type") {
          answer.ContentType = value;
        } else {
          res.set_header(name, value);
        }
      }
    } else {
      answer = platform.Handle(r);
    }
    res.status = answer.Status;
    if (!answer.Body.empty()) res.set_content(answer.Body, answer.ContentType);
  }
};

bool Server::LogRequestsTo(const std::string& file) {
  impl_->log.open(file, std::ios::app);
  return impl_->log.is_open();
}

Server::Server(Platform& platform, const std::string& cert_file, const std::string& key_file)
    : impl_(new Impl{platform, nullptr, {}, {}}) {
  if (!cert_file.empty()) {
    impl_->server = std::make_unique<httplib::SSLServer>(cert_file.c_str(), key_file.c_str());
  } else {
    impl_->server = std::make_unique<httplib::Server>();
  }
  httplib::Server& s = *impl_->server;
  s.new_task_queue = [&platform] { return new CountingQueue(platform); };
  // Answers go out as header and body in separate writes: without
  // TCP_NODELAY (set on the listening socket, inherited by the accepted ones),
  // Nagle's algorithm holds the body back until the client's delayed ACK,
  // 40 ms on every request of a kept-alive connection.
  s.set_socket_options([](socket_t sock) {
    httplib::default_socket_options(sock);
    int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  });
  s.set_keep_alive_max_count(1000);
  s.set_keep_alive_timeout(5);
  s.set_payload_max_length(16 * 1024 * 1024);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->Answer(req, res); };
  s.Get(".*", handler);
  s.Post(".*", handler);
  s.Put(".*", handler);
  s.Patch(".*", handler);
  s.Delete(".*", handler);
}

Server::~Server() = default;

int Server::Bind(int port) {
  httplib::Server& s = *impl_->server;
  if (!s.is_valid()) return -1;
  if (port == 0) return s.bind_to_any_port("127.0.0.1");
  return s.bind_to_port("127.0.0.1", port) ? port : -1;
}

void Server::Serve() { impl_->server->listen_after_bind(); }

void Server::Stop() { impl_->server->stop(); }

}  // namespace sandbox
