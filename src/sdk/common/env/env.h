#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The one way the program reads environment variables, so that tests can
// replace the environment it sees.
namespace sdk::common::env {

// Where values come from: a variable's value, or nullopt when it is not set.
using Source = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
std::optional<std::string> Process(std::string_view name);

// The variable's value through the installed source (the process environment
// unless a test installed another), or nullopt when it is not set.
std::optional<std::string> Lookup(std::string_view name);
// The value, or the empty text when the variable is not set.
std::string Get(std::string_view name);
// The value when the variable is set and not empty, else fallback.
std::string NonEmptyOr(std::string_view name, std::string fallback);

// Installs a source for its lifetime and puts the previous one back after.
// For tests; the program itself only reads.
class ScopedSource {
 public:
  explicit ScopedSource(Source source);
  ~ScopedSource();
  ScopedSource(const ScopedSource&) = delete;
  ScopedSource& operator=(const ScopedSource&) = delete;

 private:
  Source previous_;
};

}  // namespace sdk::common::env
