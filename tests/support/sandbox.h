#pragma once

// The sandbox platform and the host stand-in for end-to-end tests: starts a
// built offerkeep-sandbox on a free port and drives the built plug-in
// through the built sk, each with a temporary home.

#include "support/process.h"
#include "support/temp_dir.h"

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace support {

class Sandbox {
 public:
  // Starts <build_dir>/offerkeep-sandbox with the extra flags and waits
  // until it reports its address (up to a minute). Throws when it does not.
  explicit Sandbox(const std::string& build_dir, const std::vector<std::string>& flags = {});
  // Stops it with SIGTERM (SIGKILL when it has not ended after ten seconds).
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The address given to `sk api`.
  std::string API() const { return Env("SANDBOX_API"); }
  // A value of its sandbox.env, or "".
  std::string Env(const std::string& name) const;
  const std::map<std::string, std::string>& EnvVars() const { return env_; }

  // Calls the control path: operation `what` (stats, expire-tokens,
  // latency, faults) with a JSON body; gives the answer's body. Throws on a
  // transport error or a status other than 200.
  std::string Control(const std::string& method, const std::string& what, const std::string& body = "") const;
  // Every token issued so far stops being valid (refresh tokens too when asked).
  void ExpireTokens(bool refresh_too) const;
  // Connections accepted and requests answered so far.
  struct Stats {
    long Connections = 0;
    long Requests = 0;
  };
  Stats GetStats() const;

 private:
  TempDir state_;
  pid_t pid_ = -1;
  std::map<std::string, std::string> env_;
};

// A throw-away sk home pointed at a sandbox: `sk api`, `sk login` and
// `sk plugin install` are run by the constructor (login only when asked).
class SkHome {
 public:
  SkHome(const std::string& build_dir, const Sandbox& sandbox, bool login = true);

  // Runs <build_dir>/sk with the arguments in an environment of this home:
  // English locale, colours off, the sandbox's service addresses and
  // certificate authority, plus the extra variables (which win).
  ProcessResult Run(const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& extra = {},
                    const std::string& input = "") const;
  // Runs the command and throws unless it ends with status 0.
  void MustRun(const std::vector<std::string>& args) const;

  // SKYLOFT_HOME; the host's file is <home>/.skyloft/config.json.
  const std::string& path() const { return home_.path(); }
  std::string HostConfigFile() const { return home_.Path(".skyloft/config.json"); }
  std::string CFConfigFile() const { return home_.Path(".skyloft/.cf/config.json"); }

 private:
  std::string build_dir_;
  const Sandbox& sandbox_;
  TempDir home_;
};

}  // namespace support
