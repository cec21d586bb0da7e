#pragma once

#include "sdk/common/error.h"

#include <functional>
#include <string>
#include <string_view>

namespace sdk::skyloft::configuration {

// What a configuration record offers to a persistor.
class DataInterface {
 public:
  virtual ~DataInterface() = default;
  // The bytes to store.
  virtual common::Result<std::string> Marshal() = 0;
  // Fills the record from stored bytes.
  virtual common::Error Unmarshal(std::string_view bytes) = 0;
};

// Unmarshal's error for stored bytes that are a JSON object holding a value
// the record cannot take (a known key of the wrong kind, or beyond what its
// field holds). The file still holds settings, perhaps of another tool: it
// is not the record's to replace, and a persistor leaves it as it is.
class RecordValueError : public common::TextError {
 public:
  using TextError::TextError;
};

// Read's error for stored bytes that the record cannot decode at all (not
// JSON, or not the kind of JSON value the record is). The bytes have been
// set aside, as Load does before it replaces such a file.
class DamagedFileError : public common::TextError {
 public:
  using TextError::TextError;
};

// A store for one record.
class Persistor {
 public:
  virtual ~Persistor() = default;
  virtual bool Exists() = 0;
  // Reads the record; a missing or damaged file is rewritten with the
  // record's current contents. A permission error of the read, a path that
  // cannot be read safely (not a regular file, or far too large) and a
  // RecordValueError come back without a write.
  virtual common::Error Load(DataInterface& data) = 0;
  // Reads the record as the file holds it now, without creating or
  // rewriting it: a missing file is the system's error, and a damaged one
  // a DamagedFileError.
  virtual common::Error Read(DataInterface& data) = 0;
  // Writes the record.
  virtual common::Error Save(DataInterface& data) = 0;
  // Reads the file into `current` as Read does and hands Read's error (or
  // none) to `next`, which returns the record to save, or null to save
  // nothing. Returns the save's error, or Read's when nothing was saved.
  // A persistor that can keeps other writers of the file waiting from the
  // read to the end of the save, so that no change of theirs lands in
  // between and is lost; this one cannot.
  virtual common::Error Update(DataInterface& current,
                               const std::function<DataInterface*(const common::Error&)>& next) {
    common::Error err = Read(current);
    DataInterface* out = next(err);
    return out ? Save(*out) : err;
  }
};

}  // namespace sdk::skyloft::configuration
