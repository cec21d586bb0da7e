// offerkeep-sandbox: a local stand-in for every remote service the plug-in
// talks to, on 127.0.0.1. See tools/README.md.

#include "certificates.h"
#include "platform.h"
#include "server.h"

#include <openssl/rand.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Starts a local HTTPS or plain HTTP server, publishes its address and credentials, and runs until
// SIGINT or SIGTERM. The flags choose the state folder, seed data and server settings; from these
// main builds a Platform, which answers requests, and a Server, which carries them. The order
// matters: signals are blocked before a thread starts, the port is bound before the base address
// is set, and sandbox.env is complete before the address is printed. Failures inside the try block
// end in one handler, which removes a folder made for this run.
constexpr const char* kUsage =
    "usage: offerkeep-sandbox [--state DIR] [--port N] [--http] [--user NAME] [--password TEXT]\n"
    "                         [--token-lifetime SECONDS] [--services N] [--data FILE] [--latency MS]\n"
    "                         [--request-log FILE]\n";

struct Flags {
  // Empty means a temporary folder that is deleted when the run ends.
  std::string state;
  int port = 0;
  bool http = false;
  std::string user = "admin";
  std::string password = "sandbox";
  double lifetime = 3600;
  // A negative count keeps the catalog of the data file; 0 or more replaces it with a generated
  // one.
  int services = -1;
  std::string data = OFFERKEEP_SANDBOX_DATA;
  int latency = 0;
  std::string request_log;
};

// False when the sandbox is not to start: `error` holds the problem, or is
// empty when help was asked for.
[[nodiscard]] bool ParseFlags(int argc, char** argv, Flags& flags, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--http") {
      flags.http = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      error = "";
      return false;
    }
    // Option names are compared only once a value is in hand, so a misspelt last argument also
    // ends here, hence the two causes in the message.
    if (i + 1 >= argc) {
      error = "missing value or unknown option: " + arg;
      return false;
    }
    std::string value = argv[++i];
    // std::stoi and std::stod throw on text without a leading number and on values too large for
    // the type; both cases end in the catch below.
    try {
      if (arg == "--state") {
        flags.state = value;
      } else if (arg == "--port") {
        flags.port = std::stoi(value);
      } else if (arg == "--user") {
        flags.user = value;
      } else if (arg == "--password") {
        flags.password = value;
      } else if (arg == "--token-lifetime") {
        flags.lifetime = std::stod(value);
      } else if (arg == "--services") {
        flags.services = std::stoi(value);
      } else if (arg == "--data") {
        flags.data = value;
      } else if (arg == "--request-log") {
        flags.request_log = value;
      } else if (arg == "--latency") {
        flags.latency = std::stoi(value);
      } else {
        error = "unknown option: " + arg;
        return false;
      }
    } catch (const std::exception&) {
      error = "not a number for " + arg + ": " + value;
      return false;
    }
  }
  if (flags.port < 0 || flags.port > 65535 || flags.lifetime <= 0 || flags.latency < 0) {
    error = "out of range: --port, --token-lifetime or --latency";
    return false;
  }
  return true;
}

// Gives two hex digits per byte, so 12 bytes become 24 characters. The buffer limits bytes to 32.
std::string RandomHex(int bytes) {
  unsigned char buf[32];
  if (RAND_bytes(buf, bytes) != 1) throw std::runtime_error("no random bytes for a secret");
  std::string out;
  char two[3];
  for (int i = 0; i < bytes; ++i) {
    std::snprintf(two, sizeof two, "%02x", buf[i]);
    out += two;
  }
  return out;
}

// A value as a POSIX shell reads it back: bare when it holds only safe
// characters, else in single quotes.
std::string ShellValue(const std::string& v) {
  if (!v.empty() &&
      v.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.,:/@%+=") ==
          std::string::npos) {
    return v;
  }
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : v) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
  Flags flags;
  std::string error;
  if (!ParseFlags(argc, argv, flags, error)) {
    if (error.empty()) {
      std::cout << kUsage;
      return 0;
    }
    std::cerr << "offerkeep-sandbox: " << error << "\n" << kUsage;
    return 2;
  }

  // Signals are taken by sigwait below; every thread started later inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // With SIGPIPE ignored, writing to a connection the client has closed returns an error instead
  // of ending the process.
  signal(SIGPIPE, SIG_IGN);

  // Taken before flags.state is filled in below; afterwards a temporary folder could not be told
  // from one the user named, which must not be deleted.
  bool own_state = flags.state.empty();
  try {
    if (own_state) {
      // mkdtemp writes the final name over the X characters, so this must be a writable array.
      char tmpl[] = "/tmp/offerkeep-sandbox-XXXXXX";
      if (!::mkdtemp(tmpl)) throw std::runtime_error("cannot create a state folder");
      flags.state = tmpl;
    }
    fs::create_directories(flags.state);
    flags.state = fs::absolute(flags.state).string();

    std::ifstream in(flags.data);
    // With exceptions off, malformed JSON yields a discarded value, so unreadable and malformed
    // files share one message.
    nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
    if (!in || data.is_discarded()) throw std::runtime_error("cannot read the data file " + flags.data);
    if (flags.services >= 0) data["catalog"] = sandbox::SyntheticCatalog(flags.services);

    sandbox::CertificateFiles certs;
    // With --http the paths stay empty, which makes Server choose plain HTTP.
    if (!flags.http) certs = sandbox::GenerateCertificates(flags.state);

    sandbox::Options options;
    options.User = flags.user;
    options.Password = flags.password;
    options.APIKey = "sandbox-apikey-" + RandomHex(12);
    options.ControlToken = RandomHex(16);
    // Converted before the cast to keep fractions of a second: 0.5 becomes 500 ms.
    options.TokenLifetime = std::chrono::milliseconds(static_cast<long>(flags.lifetime * 1000));
    options.LatencyMs = flags.latency;

    // The platform hands out links with its own address, which is known
    // only once the port is bound; it is set before the first request.
    sandbox::Platform platform(options, data);
    sandbox::Server server(platform, certs.ServerCert, certs.ServerKey);
    const int port = server.Bind(flags.port);
    if (port < 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(flags.port));
    const std::string base =
        (flags.http ? "http" : "https") + std::string("://127.0.0.1:") + std::to_string(port);
    platform.SetBase(base);
    // Opened before the serving thread exists, because request handlers test whether the log is
    // open without taking a lock.
    if (!flags.request_log.empty() && !server.LogRequestsTo(flags.request_log)) {
      throw std::runtime_error("cannot write " + flags.request_log);
    }
    std::thread loop([&server] { server.Serve(); });

    std::ostringstream env;
    env << "SANDBOX_API=" << ShellValue(base) << "\n";
    if (!flags.http) env << "SSL_CERT_FILE=" << ShellValue(certs.CACert) << "\n";
    env << "CONSOLE_API_ENDPOINT=" << ShellValue(base + "/console") << "\n"
        << "BSS_CATALOG_API_ENDPOINT=" << ShellValue(base + "/bss") << "\n"
        << "RESOURCE_CATALOG_ENDPOINT=" << ShellValue(base + "/rc") << "\n"
        << "SANDBOX_USER=" << ShellValue(options.User) << "\n"
        << "SANDBOX_PASSWORD=" << ShellValue(options.Password) << "\n"
        << "SANDBOX_APIKEY=" << ShellValue(options.APIKey) << "\n"
        << "SANDBOX_CONTROL=" << ShellValue(base + "/_control") << "\n"
        << "SANDBOX_CONTROL_TOKEN=" << ShellValue(options.ControlToken) << "\n"
        << "SANDBOX_PID=" << ::getpid() << "\n";
    const std::string env_file = flags.state + "/sandbox.env";
    {
      // Written under a temporary name and renamed, so a reader never meets a half-written
      // sandbox.env. The block closes the stream, flushing it, before the rename.
      std::ofstream out(env_file + ".tmp");
      out << env.str();
      if (!out) throw std::runtime_error("cannot write " + env_file);
    }
    fs::rename(env_file + ".tmp", env_file);
    // std::endl flushes, so a script reading through a pipe gets the address at once and can then
    // load sandbox.env.
    std::cout << base << std::endl;

    int sig = 0;
    sigwait(&stop_signals, &sig);
    server.Stop();
    fs::remove(env_file);
    if (own_state) fs::remove_all(flags.state);
    // Nothing is left to save: every request is logged as it is answered. A
    // worker that holds an idle kept-alive connection would keep the loop
    // from ending for the whole keep-alive time, so the sandbox ends at once.
    loop.detach();
    // Runs no destructors, so the server and platform that the detached thread still uses are not
    // torn down beneath it.
    std::_Exit(0);
  } catch (const std::exception& e) {
    std::cerr << "offerkeep-sandbox: " << e.what() << "\n";
    // The state is still empty when mkdtemp itself failed. The error_code overload keeps a failed
    // cleanup from throwing out of this handler.
    if (own_state && !flags.state.empty()) {
      std::error_code ec;
      fs::remove_all(flags.state, ec);
    }
    return 1;
  }
}
