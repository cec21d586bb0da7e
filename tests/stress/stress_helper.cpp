// A small program that the stress tests start instead of forking themselves
// (a fork of a process with threads can deadlock in the child):
//
//   stress_helper write PATH COUNT
//     rewrites the plug-in settings file PATH COUNT times (0: until killed)
//     through the settings store; each version holds {"n": i, "pad": ...}
//     with a pad that PadFor(i) fixes. Prints "ready" after the first write.
//   stress_helper rewrite PATH
//     rewrites the file PATH in place with the bytes it holds at the start,
//     the way a writer that truncates and then fills a file does, until
//     killed: truncated, a pause, half of it, a pause, the rest, then 5 to
//     15 ms left whole. Prints "ready" after the first round.
//   stress_helper exec [--fsize BYTES] [--uid ID] -- PROGRAM [ARGS...]
//     runs PROGRAM with a file size limit (SIGXFSZ ignored, so that a write
//     past the limit fails with EFBIG) and/or as another user and group.

#include "sdk/common/error.h"
#include "sdk/plugin/plugin_config_store.h"
#include "stress/pad.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

int Write(const std::string& path, long count) {
  auto store = sdk::plugin::NewPluginConfig(path);
  for (long i = 0; count == 0 || i < count; ++i) {
    nlohmann::json values = {{"n", i}, {"pad", stress::PadFor(i)}};
    if (sdk::common::Error err = store->SetMany(values)) {
      std::fprintf(stderr, "write %ld: %s\n", i, sdk::common::ErrorText(err).c_str());
      return 1;
    }
    if (i == 0) {
      std::fputs("ready\n", stdout);
      std::fflush(stdout);
    }
  }
  return 0;
}

int Rewrite(const std::string& path) {
  std::string bytes;
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 1;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  const size_t half = bytes.size() / 2;
  std::mt19937 rng(static_cast<unsigned>(::getpid()));
  std::uniform_int_distribution<int> idle_us(5000, 15000);
  for (long round = 0;; ++round) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return 1;
    ::usleep(1000);
    if (::write(fd, bytes.data(), half) != static_cast<ssize_t>(half)) return 1;
    ::usleep(1000);
    if (::write(fd, bytes.data() + half, bytes.size() - half) != static_cast<ssize_t>(bytes.size() - half)) return 1;
    ::close(fd);
    if (round == 0) {
      std::fputs("ready\n", stdout);
      std::fflush(stdout);
    }
    ::usleep(static_cast<useconds_t>(idle_us(rng)));
  }
}

int Exec(std::vector<std::string> args) {
  size_t i = 0;
  for (; i + 1 < args.size() && args[i] != "--"; i += 2) {
    long value = std::stol(args[i + 1]);
    if (args[i] == "--fsize") {
      ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit lim {
        static_cast<rlim_t>(value), static_cast<rlim_t>(value)
      };
      if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 125;
    } else if (args[i] == "--uid") {
      if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(value)) != 0 ||
          ::setuid(static_cast<uid_t>(value)) != 0)
        return 125;
    } else {
      return 125;
    }
  }
  if (i >= args.size() || args[i] != "--" || i + 1 >= args.size()) return 125;
  std::vector<char*> argv;
  for (size_t j = i + 1; j < args.size(); ++j) argv.push_back(args[j].data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  std::perror(argv[0]);
  return 127;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "write") return Write(args[1], std::stol(args[2]));
  if (args.size() == 2 && args[0] == "rewrite") return Rewrite(args[1]);
  if (!args.empty() && args[0] == "exec") return Exec({args.begin() + 1, args.end()});
  std::fputs("usage: stress_helper write PATH COUNT | rewrite PATH | exec [--fsize N] [--uid N] -- PROGRAM [ARGS...]\n", stderr);
  return 2;
}
