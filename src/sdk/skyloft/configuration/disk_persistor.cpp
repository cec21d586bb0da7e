/*
 * Stores one configuration record in one file and recovers when that file is missing or cannot be
 * decoded. Load and Read share decode, which sets undecodable bytes aside before reporting them;
 * Load then writes the record's current contents, while Read reports a DamagedFileError. Writes
 * from Load, Save and the backup step all end in WriteReplacing, so they replace a file whole.
 */
#include "sdk/skyloft/configuration/disk_persistor.h"

#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/platform/files.h"

#include <optional>

namespace sdk::skyloft::configuration {
namespace fh = common::file_helpers;

namespace {

// An empty mode and a given mode are different requests: WriteFileAtomic without a mode passes
// nullopt, so an existing file keeps its permission bits.
common::Error WriteReplacing(const std::string& path, std::string_view contents,
                             std::optional<unsigned> mode) {
  return fh::PlatformError(platform::ReplaceContents(path, contents, mode), path);
}

}  // namespace

common::Error WriteFileAtomic(const std::string& path, std::string_view contents) {
  return WriteReplacing(path, contents, std::nullopt);
}

common::Error WriteFileAtomic(const std::string& path, std::string_view contents, unsigned mode) {
  return WriteReplacing(path, contents, mode);
}

bool DiskPersistor::Exists() { return fh::FileExists(filePath_); }

common::Error DiskPersistor::Load(DataInterface& data) {
  common::Result<std::string> bytes = read();
  if (!bytes) {
    // Neither a file we may not read nor one we refused to read is ours to replace.
    if (fh::IsPermission(bytes.error()) || fh::IsRefused(bytes.error())) return bytes.error();
    // A missing file lands here, so a first Load creates it from what the record holds.
    return write(data);
  }
  common::Error err = decode(data, *bytes);
  // A PathError at this point means the .bak copy failed; returning it keeps the sole copy of the
  // damaged bytes in place.
  if (!err || common::As<RecordValueError>(err) || common::As<fh::PathError>(err)) return err;
  return write(data);
}

common::Error DiskPersistor::Read(DataInterface& data) {
  common::Result<std::string> bytes = fh::ReadRegularFile(filePath_);
  if (!bytes) return bytes.error();
  common::Error err = decode(data, *bytes);
  if (!err || common::As<RecordValueError>(err) || common::As<fh::PathError>(err)) return err;
  return std::make_shared<DamagedFileError>(err->Error());
}

common::Error DiskPersistor::decode(DataInterface& data, const std::string& bytes) {
  common::Error err = data.Unmarshal(bytes);
  if (!err) return nullptr;
  if (common::As<RecordValueError>(err))
    return std::make_shared<RecordValueError>(filePath_ + ": " + err->Error());
  // The file is about to be replaced: its bytes may still hold a login.
  if (!bytes.empty()) {
    // The explicit 0600 applies even when an older .bak had wider permission bits.
    if (common::Error berr = WriteFileAtomic(filePath_ + ".bak", bytes, 0600)) return berr;
  }
  return err;
}

common::Error DiskPersistor::Save(DataInterface& data) { return write(data); }

common::Result<std::string> DiskPersistor::read() {
  if (common::Error err = fh::MkdirAll(platform::DirName(filePath_), 0700)) return common::Fail(err);
  return fh::ReadRegularFile(filePath_);
}

common::Error DiskPersistor::write(DataInterface& data) {
  auto bytes = data.Marshal();
  if (!bytes) return bytes.error();
  return WriteFileAtomic(filePath_, *bytes);
}

std::shared_ptr<Persistor> NewDiskPersistor(std::string filePath) {
  return std::make_shared<DiskPersistor>(std::move(filePath));
}

}  // namespace sdk::skyloft::configuration
