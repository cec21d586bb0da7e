/*
 * Every lookup goes through one process-wide source, which starts as the real environment and
 * which ScopedSource swaps out and restores.
 */
#include "sdk/common/env/env.h"

#include "sdk/platform/process.h"

#include <utility>

namespace sdk::common::env {
namespace {

// Built on first use, so a lookup made while other statics are being initialized still finds a
// source.
Source& Installed() {
  static Source source = Process;
  return source;
}

}  // namespace

std::optional<std::string> Process(std::string_view name) { return platform::GetEnv(name); }

std::optional<std::string> Lookup(std::string_view name) { return Installed()(name); }

std::string Get(std::string_view name) { return Lookup(name).value_or(""); }

std::string NonEmptyOr(std::string_view name, std::string fallback) {
  std::optional<std::string> v = Lookup(name);
  return v && !v->empty() ? std::move(*v) : std::move(fallback);
}

// Calling an empty std::function throws, so an empty source is replaced by Process.
ScopedSource::ScopedSource(Source source)
    : previous_(std::exchange(Installed(), source ? std::move(source) : Source(Process))) {}

ScopedSource::~ScopedSource() { Installed() = std::move(previous_); }

}  // namespace sdk::common::env
