/*
 * Builds the two-file configuration in stages, from default paths to persistors to repositories,
 * and implements the handler that holds an early error until its receiver is known.
 */
#include "sdk/skyloft/configuration/core_config/config_repository.h"

#include "sdk/skyloft/configuration/config_helpers/config_helpers.h"
#include "sdk/skyloft/configuration/disk_persistor.h"

#include <mutex>

namespace sdk::skyloft::configuration::core_config {

// Shared by every handler handed out, so a handler stays usable after its HeldErrors is gone; mu
// guards both other fields.
struct HeldErrors::State {
  std::mutex mu;
  ErrorHandler target;
  common::Error kept;
};

HeldErrors::HeldErrors() : state_(std::make_shared<State>()) {}

ErrorHandler HeldErrors::Handler() const {
  return [state = state_](const common::Error& err) {
    ErrorHandler target;
    {
      std::lock_guard lock(state->mu);
      if (!state->target) {
        if (!state->kept) state->kept = err;
        return;
      }
      // The target is copied and called outside the lock, so a target that reports through this
      // handler again does not deadlock.
      target = state->target;
    }
    target(err);
  };
}

void HeldErrors::Forward(ErrorHandler target) {
  common::Error kept;
  {
    std::lock_guard lock(state_->mu);
    state_->target = target;
    // Taking the error out under the lock that sets the target means it is delivered once; a
    // second Forward finds nothing kept.
    kept = std::exchange(state_->kept, nullptr);
  }
  if (kept && target) target(kept);
}

std::shared_ptr<ReadWriter> NewCoreConfig(ErrorHandler handler) {
  return NewCoreConfigFromPath(config_helpers::CFConfigFilePath(), config_helpers::ConfigFilePath(),
                               std::move(handler));
}

std::shared_ptr<ReadWriter> NewCoreConfigFromPath(const std::string& cf_path, const std::string& sk_path,
                                                  ErrorHandler handler) {
  return NewCoreConfigFromPersistor(NewDiskPersistor(cf_path), NewDiskPersistor(sk_path), std::move(handler));
}

std::shared_ptr<ReadWriter> NewCoreConfigFromPersistor(std::shared_ptr<Persistor> cf_persistor,
                                                       std::shared_ptr<Persistor> sk_persistor,
                                                       ErrorHandler handler) {
  auto cf = createCFConfigFromPersistor(std::move(cf_persistor), handler);
  auto sk = createSkyloftConfigFromPersistor(std::move(sk_persistor), handler);
  return std::make_shared<configRepository>(std::move(cf), std::move(sk));
}

}  // namespace sdk::skyloft::configuration::core_config
