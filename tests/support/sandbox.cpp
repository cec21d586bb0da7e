/*
 * Starts a sandbox server as a child process, learns its address and settings from its first
 * output line and its env file, and runs the sk program against it. Sandbox keeps the child's pid
 * and the parsed settings, where the control calls and SkHome look up addresses and credentials.
 * SkHome holds a reference to its Sandbox, so the Sandbox must outlive it.
 */
#include "support/sandbox.h"

#include "sdk/common/rest/client.h"
#include "sdk/common/rest/request.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace support {
namespace {

// Reads one line from the descriptor, waiting at most until the deadline.
std::string ReadLine(int fd, std::chrono::steady_clock::time_point deadline) {
  // Going byte by byte leaves whatever follows the newline in the pipe. End of file, a read error
  // or the deadline returns the part read so far, possibly empty, so the result alone does not
  // tell a cut line from a whole one.
  std::string line;
  char c;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // The 200 ms limit brings the loop back to the deadline check while the child is silent, so
    // the call may overrun the deadline by about that much.
    if (poll(&p, 1, 200) <= 0) continue;
    ssize_t n = read(fd, &c, 1);
    if (n <= 0) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

// NAME=value lines, values bare or in single quotes.
std::map<std::string, std::string> ParseEnvFile(const std::string& path) {
  std::map<std::string, std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Only the first '=' separates, so a value may contain others.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
      std::string unquoted;
      for (size_t i = 1; i + 1 < value.size(); ++i) {
        // Inside single quotes a quote is written as '\'' and the four characters become one. For
        // 'a'\''b' the match is at i = 2, the skip and the ++i lead to 6, and the result is a'b.
        if (value.compare(i, 4, "'\\''") == 0) {
          unquoted += '\'';
          i += 3;
        } else {
          unquoted += value[i];
        }
      }
      value = unquoted;
    }
    out[line.substr(0, eq)] = value;
  }
  return out;
}

}  // namespace

Sandbox::Sandbox(const std::string& build_dir, const std::vector<std::string>& flags) {
  std::vector<std::string> args{build_dir + "/offerkeep-sandbox", "--state", state_.Path("state")};
  args.insert(args.end(), flags.begin(), flags.end());
  std::vector<char*> argv;
  // These pointers refer to the strings in args, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  MakePipe(out);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or a child that dies early would give no end of file and
  // ReadLine would wait out the whole minute.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + args[0]);
  }
  // The first line comes once sandbox.env is written.
  std::string base = ReadLine(out[0], std::chrono::steady_clock::now() + std::chrono::seconds(60));
  close(out[0]);
  env_ = ParseEnvFile(state_.Path("state/sandbox.env"));
  if (base.empty() || env_["SANDBOX_API"] != base) {
    this->~Sandbox();
    throw std::runtime_error("the sandbox did not start");
  }
}

Sandbox::~Sandbox() {
  // kill with pid -1 would signal every process this user may signal, so an object without a child
  // must stop here.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  // WNOHANG gives 0 while the child still runs; the pid once it is reaped, or -1 on an error, ends
  // the loop.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

std::string Sandbox::Env(const std::string& name) const {
  auto it = env_.find(name);
  return it == env_.end() ? std::string() : it->second;
}

std::string Sandbox::Control(const std::string& method, const std::string& what,
                             const std::string& body) const {
  namespace rest = sdk::common::rest;
  rest::Client client;
  client.HTTPClient = rest::NewHTTPTransport({.SkipSSLValidation = true});
  rest::Request request = rest::NewRequest(method, Env("SANDBOX_CONTROL") + "/" + what);
  request.Set("X-Sandbox-Control", Env("SANDBOX_CONTROL_TOKEN"));
  if (!body.empty()) request.Body(body);
  std::ostringstream answer;
  sdk::common::Result<rest::HTTPResponse> r = client.Do(request, answer);
  if (!r) throw std::runtime_error("sandbox control " + what + ": " + sdk::common::ErrorText(r.error()));
  return answer.str();
}

void Sandbox::ExpireTokens(bool refresh_too) const {
  Control("POST", "expire-tokens", refresh_too ? R"({"refresh": true})" : "{}");
}

Sandbox::Stats Sandbox::GetStats() const {
  nlohmann::json stats = nlohmann::json::parse(Control("GET", "stats"));
  // A counter absent from the answer counts as 0; an answer that is not JSON throws in parse.
  return Stats{stats.value("connections", 0L), stats.value("requests", 0L)};
}

SkHome::SkHome(const std::string& build_dir, const Sandbox& sandbox, bool login)
    : build_dir_(build_dir), sandbox_(sandbox) {
  // The order matters: the address is set before the login that uses it. A failing step throws out
  // of the constructor.
  MustRun({"api", sandbox.API()});
  if (login) MustRun({"login", "-u", sandbox.Env("SANDBOX_USER"), "-p", sandbox.Env("SANDBOX_PASSWORD")});
  MustRun({"plugin", "install", build_dir + "/offerkeep"});
}

ProcessResult SkHome::Run(const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& extra, const std::string& input) const {
  std::map<std::string, std::string> env{{"SKYLOFT_HOME", home_.path()},
                                         {"HOME", home_.path()},
                                         {"LANG", "en_US.UTF-8"},
                                         {"SKYLOFT_COLOR", "false"}};
  for (const char* name :
       {"SSL_CERT_FILE", "CONSOLE_API_ENDPOINT", "BSS_CATALOG_API_ENDPOINT", "RESOURCE_CATALOG_ENDPOINT"}) {
    // Variables the sandbox does not define are left out instead of being passed as empty.
    if (!sandbox_.Env(name).empty()) env[name] = sandbox_.Env(name);
  }
  if (const char* path = std::getenv("PATH")) env["PATH"] = path;
  // Applied last so that a test can override any entry above, PATH included.
  for (const auto& [k, v] : extra) env[k] = v;
  std::vector<std::string> argv{build_dir_ + "/sk"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, support::Run{.env = std::move(env), .input = input});
}

void SkHome::MustRun(const std::vector<std::string>& args) const {
  ProcessResult r = Run(args);
  if (r.status != 0) {
    throw std::runtime_error("sk " + (args.empty() ? std::string() : args[0]) + " failed with status " +
                             std::to_string(r.status) + ":\n" + r.out + r.err);
  }
}

}  // namespace support
