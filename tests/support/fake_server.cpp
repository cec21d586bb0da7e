// The only translation unit that includes cpp-httplib.
#include "support/fake_server.h"

#include "sandbox/certificates.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace support {
namespace {

// A thread pool that counts the connections handed to it: httplib enqueues
// one task per accepted connection.
class CountingQueue : public httplib::TaskQueue {
 public:
  // Eight workers serve the connections. A kept-alive connection holds its worker, so a ninth one
  // waits in the queue although it is already counted.
  CountingQueue(std::atomic<int>& count) : pool_(8), count_(count) {}
  void enqueue(std::function<void()> fn) override {
    ++count_;
    pool_.enqueue(std::move(fn));
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  std::atomic<int>& count_;
};

// A folder with a copy of the certificate under its hashed subject name,
// where OpenSSL looks for it when given the folder.
std::string HashedCopy(const std::string& cert_file, const std::string& dir) {
  std::FILE* in = std::fopen(cert_file.c_str(), "r");
  X509* cert = in ? PEM_read_X509(in, nullptr, nullptr, nullptr) : nullptr;
  if (in) std::fclose(in);
  if (!cert) throw std::runtime_error("cannot read " + cert_file);
  char name[32];
  // OpenSSL looks for eight hex digits of the subject hash, then a counter for equal hashes: a
  // hash of 0x12ab gives 000012ab.0. The folder gets one certificate, so the counter is 0.
  std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(cert));
  X509_free(cert);
  std::filesystem::create_directory(dir);
  std::filesystem::copy_file(cert_file, dir + "/" + name);
  return dir;
}

}  // namespace

TestCertificates::TestCertificates() {
  char tmpl[] = "/tmp/offerkeep-certs-XXXXXX";
  // mkdtemp writes the final name into tmpl itself, so the array must be writable and dir_ is set
  // afterwards.
  if (!::mkdtemp(tmpl)) throw std::runtime_error("cannot create a temporary folder");
  dir_ = tmpl;
  sandbox::CertificateFiles files = sandbox::GenerateCertificates(dir_);
  ca_cert_file_ = files.CACert;
  server_cert_file_ = files.ServerCert;
  server_key_file_ = files.ServerKey;
  ca_cert_dir_ = HashedCopy(ca_cert_file_, dir_ + "/hashed");
}

TestCertificates::~TestCertificates() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

struct FakeServer::Impl {
  std::shared_ptr<TestCertificates> certs;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
  bool https = false;
  // Atomic because the server raises it while a test reads it through Connections().
  std::atomic<int> connections{0};

  // Records one httplib request, gets the scripted reply from Answer() and copies it into the
  // response. It runs on the pool's threads, so calls can overlap.
  static void Serve(FakeServer& server, const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r;
    r.Method = req.method;
    r.Path = req.path;
    // The target is still percent-encoded, unlike req.path: /a%20b?x=1 gives RawPath /a%20b and
    // Query x=1. Without a question mark, find returns npos, so RawPath is the whole target and
    // Query stays empty.
    r.RawPath = req.target.substr(0, req.target.find('?'));
    if (size_t q = req.target.find('?'); q != std::string::npos) r.Query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) {
      // httplib adds these about the connection itself; they were not sent.
      if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
      r.Headers.emplace_back(k, v);
    }
    r.Body = req.body;
    for (const auto& [name, file] : req.files)
      r.Parts.push_back({file.name, file.filename, file.content_type, file.content});
    ScriptedResponse answer = server.Answer(r);
    res.status = answer.Status;
    for (const auto& [k, v] : answer.Headers) res.set_header(k, v);
    if (answer.Chunked) {
      // httplib calls the provider after Serve has returned and answer is gone, so the lambda
      // shares ownership of a copy of the body.
      auto body = std::make_shared<std::string>(answer.Body);
      res.set_chunked_content_provider(answer.ContentType, [body](size_t, httplib::DataSink& sink) {
        if (!body->empty()) sink.write(body->data(), body->size());
        sink.done();
        return true;
      });
    } else if (!answer.Body.empty() || !answer.ContentType.empty()) {
      res.set_content(answer.Body, answer.ContentType);
    }
  }
};

FakeServer::FakeServer() : FakeServer(Options{}) {}

FakeServer::FakeServer(Options options) : Stubs(options.Strict), impl_(std::make_unique<Impl>()) {
  impl_->https = options.HTTPS;
  if (options.HTTPS) {
    impl_->certs = options.Certificates ? options.Certificates : std::make_shared<TestCertificates>();
    impl_->server = std::make_unique<httplib::SSLServer>(impl_->certs->ServerCertFile().c_str(),
                                                         impl_->certs->ServerKeyFile().c_str());
  } else {
    impl_->server = std::make_unique<httplib::Server>();
  }
  httplib::Server& s = *impl_->server;
  s.new_task_queue = [this] { return new CountingQueue(impl_->connections); };
  // httplib closes a connection that has served this many requests; a low limit would force
  // reconnects and raise Connections().
  s.set_keep_alive_max_count(100000);
  // Accepted sockets inherit TCP_NODELAY: without it a response written in
  // two pieces waits for the client's delayed acknowledgement.
  s.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });
  s.set_keep_alive_timeout(30);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    Impl::Serve(*this, req, res);
  };
  // The catch-all pattern leaves the choice of reply to the script. httplib also sends HEAD
  // requests to the Get handlers.
  s.Get(".*", handler);
  s.Post(".*", handler);
  s.Put(".*", handler);
  s.Patch(".*", handler);
  s.Delete(".*", handler);
  s.Options(".*", handler);
  // Binding here and not on the thread means that the port is known, and a failure can be thrown,
  // before the constructor returns.
  impl_->port = s.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("fake server: cannot bind to 127.0.0.1");
  impl_->thread = std::thread([&s] { s.listen_after_bind(); });
}

// Shuts down the connections this process accepted on the port, so that
// server threads waiting for a kept-alive client's next request end now.
static void ShutdownAcceptedConnections(int port) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in local{};
    socklen_t len = sizeof local;
    // Descriptors that are not sockets fail here and are skipped. A client socket in this process
    // has the server's port as its peer, not as its local port, so it is left alone.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 || local.sin_family != AF_INET)
      continue;
    // shutdown wakes a blocked read but leaves the descriptor open, since httplib owns it and
    // closes it.
    if (ntohs(local.sin_port) == port) ::shutdown(fd, SHUT_RDWR);
  }
}

// The order matters: stop() ends accepting, the shutdown wakes workers that could otherwise sit
// out the 30 second keep-alive, and join() waits for them. Verify() comes last, when no worker can
// still call Answer().
FakeServer::~FakeServer() {
  impl_->server->stop();
  ShutdownAcceptedConnections(impl_->port);
  if (impl_->thread.joinable()) impl_->thread.join();
  Verify();
}

std::string FakeServer::URL() const {
  return std::string(impl_->https ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

int FakeServer::Port() const { return impl_->port; }

int FakeServer::Connections() const { return impl_->connections; }

// Null for a plain HTTP server.
std::shared_ptr<TestCertificates> FakeServer::Certificates() const { return impl_->certs; }

}  // namespace support
