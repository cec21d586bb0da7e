#include "sdk/skyloft/trace/printer.h"

namespace sdk::skyloft::trace {
namespace {

std::shared_ptr<Printer>& Current() {
  static std::shared_ptr<Printer> logger = std::make_shared<NullPrinter>();
  return logger;
}

}  // namespace

Printer& Logger() { return *Current(); }

void SetLogger(std::shared_ptr<Printer> logger) {
  Current() = logger ? std::move(logger) : std::make_shared<NullPrinter>();
}

}  // namespace sdk::skyloft::trace
