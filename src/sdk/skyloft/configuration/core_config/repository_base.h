#pragma once

#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/platform/shared_mutex.h"
#include "sdk/skyloft/configuration/core_config/core_config.h"
#include "sdk/skyloft/configuration/persistor.h"

#include <initializer_list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <type_traits>
#include <utility>

namespace sdk::skyloft::configuration::core_config {

// The mechanism shared by the repositories over the two configuration files:
// the record is loaded on the first operation, read under a shared lock and
// changed under an exclusive one, and every change rewrites the whole file.
// Load and save errors go to the error handler, called with the lock held.
// After a failed load nothing is written: the file holds what the record
// could not read, and a write would replace it. A change then stays in
// memory and the load's error is reported again.
template <typename Data>
class repositoryBase {
 protected:
  using Record = Data;

  repositoryBase(Data data, std::shared_ptr<Persistor> persistor, ErrorHandler handler)
      : data_(std::move(data)), persistor_(std::move(persistor)), handler_(std::move(handler)) {}

  // Runs f on the record under the shared lock and returns its result.
  template <typename F>
  auto read(F&& f) {
    std::shared_lock lock(lock_);
    init();
    return std::forward<F>(f)(static_cast<const Data&>(data_));
  }

  // Changes the record, makes the key map match it and writes the record's
  // own form: keys that the record does not know leave the file.
  template <typename F>
  void write(F&& change) {
    std::unique_lock lock(lock_);
    init();
    std::forward<F>(change)(data_);
    if (loadError_) {
      report(loadError_);
      return;
    }
    data_.RebuildKeyMap();
    report(persistor_->Save(data_));
  }

  // One text field and its key in the key map.
  struct keyChange {
    const char* key;
    std::string Data::*field;
    const std::string& value;
  };

  // Sets text fields, then writes them into the file as it is now: the
  // file is read again under the lock, so that what another process wrote
  // since the load stays, its key map takes the same keys and is written
  // once, every key in sorted order. A missing or damaged file (set aside
  // by the read), or one of another version, gets this process's key map
  // instead; one that the load did not fill (missing, undecodable or
  // outdated file) is first rebuilt from the record, so that the file keeps
  // the record's values. A file that cannot be read or taken as it is, is
  // left alone and the error reported. Other processes' writers of the file
  // wait from the read to the rename.
  void writeKeys(std::initializer_list<keyChange> changes) {
    std::unique_lock lock(lock_);
    init();
    for (const keyChange& c : changes) data_.*c.field = c.value;
    if (loadError_) {
      report(loadError_);
      return;
    }
    Data current;
    report(persistor_->Update(current, [&](const common::Error& err) -> DataInterface* {
      if (!err && current.KeyMapIsCurrent()) {
        data_.raw = std::move(current.raw);
      } else if (err && !common::file_helpers::IsNotExist(err) && !common::As<DamagedFileError>(err)) {
        return nullptr;
      } else if (data_.raw.Empty()) {
        data_.RebuildKeyMap();
      }
      for (const keyChange& c : changes) data_.raw.SetString(c.key, c.value);
      return &data_.raw;
    }));
  }

  void writeKey(const char* key, std::string Data::*field, const std::string& value) {
    writeKeys({{key, field, value}});
  }

  // One field of the record, for the rows of the setting table: its value,
  // and its change along the row's write path (the key is the field's name,
  // which is its key in the record's own form).
  template <typename T>
  T readField(T Data::*field) {
    return read([field](const Data& d) { return d.*field; });
  }
  template <typename T>
  void structuralWrite(T Data::*field, const char* /*key*/, const std::type_identity_t<T>& value) {
    write([&](Data& d) { d.*field = value; });
  }
  void keyMapWrite(std::string Data::*field, const char* key, const std::string& value) {
    writeKey(key, field, value);
  }

 private:
  void init() {
    std::call_once(initOnce_, [this] {
      loadError_ = persistor_->Load(data_);
      report(loadError_);
    });
  }

  void report(const common::Error& err) {
    if (err && handler_) handler_(err);
  }

  Data data_;
  std::shared_ptr<Persistor> persistor_;
  std::once_flag initOnce_;
  common::Error loadError_;
  platform::SharedMutex lock_;
  ErrorHandler handler_;
};

}  // namespace sdk::skyloft::configuration::core_config

// The read and the change operation of one row of the setting table
// (settings_table.h), in a class derived from repositoryBase.
#define CORE_CONFIG_FIELD_OPERATIONS(type, read, change, field, path) \
  type read() { return readField(&Record::field); }                   \
  void change(SettingArg<type> value) { path(&Record::field, #field, value); }
