#pragma once

#include "sdk/common/error.h"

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

// A store for one record.
class Persistor {
 public:
  virtual ~Persistor() = default;
  virtual bool Exists() = 0;
  // Reads the record; a missing or undecodable file is rewritten with the
  // record's current contents. A permission error of the read, and a path
  // that cannot be read safely (not a regular file, or far too large), come
  // back without a write.
  virtual common::Error Load(DataInterface& data) = 0;
  // Writes the record.
  virtual common::Error Save(DataInterface& data) = 0;
};

}  // namespace sdk::skyloft::configuration
