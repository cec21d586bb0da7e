#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace support {

// Sets or clears process environment variables for one scope and puts every
// one back as it was (set, set to empty or unset) at the end of it. The real
// environment is changed, so child processes, libc and libcurl see it too.
class ScopedEnv {
 public:
  using Value = std::optional<std::string>;  // nullopt: unset

  ScopedEnv() = default;
  ScopedEnv(std::string name, Value value) { Set(std::move(name), std::move(value)); }
  ScopedEnv(std::initializer_list<std::pair<std::string, Value>> vars) {
    for (const auto& [name, value] : vars) Set(name, value);
  }
  ~ScopedEnv() { Restore(); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // Sets the variable (nullopt unsets it) until the scope ends.
  ScopedEnv& Set(std::string name, Value value);
  // Puts the variables back now, newest change first.
  void Restore();

 private:
  // Sets the process's variable (nullopt: removes it); one per system.
  static void Put(const std::string& name, const Value& value);

  std::vector<std::pair<std::string, Value>> saved_;
};

}  // namespace support
