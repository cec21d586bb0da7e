#pragma once

#include "sdk/platform/files.h"
#include "sdk/skyloft/configuration/persistor.h"

#include <memory>
#include <string>

namespace sdk::skyloft::configuration {

// Keeps one record as one JSON file.
//
// A file that is empty, or holds JSON that stops before its end, is read
// again after short pauses (about half a second in all) before it counts as
// undecodable: a writer that truncates the file and then fills it leaves it
// so for a moment. A symbolic link at the file's path (or its backup's) is
// followed only as platform::CheckLinks allows; another is refused before
// anything is read or written.
//
// Writes replace the file whole: the bytes go to a temporary file in the same
// directory, which is flushed to disk and renamed over the file, so that a
// reader, a crash or a full disk leaves either the old or the new contents.
// A new file gets the permission bits 0600; an existing file keeps its
// permission bits (and, where the process may, its owner); a symbolic link
// at the path is written through to its target and stays a link. A file that
// the process may not write is not replaced (the permission error comes
// back). A failed write leaves no temporary file behind, and a successful one
// removes those that killed writers left: a writer holds a lock on its
// temporary file until the rename, so any such file without a lock is stale.
class DiskPersistor : public Persistor {
 public:
  explicit DiskPersistor(std::string filePath) : filePath_(std::move(filePath)) {}

  bool Exists() override;
  // Creates the file's directory (0700, parents too) and reads the file.
  // Missing permission, a path that is no regular file or holds more than
  // 64 MB, and a RecordValueError (prefixed with the file's path) are
  // returned without a write. When the read fails otherwise, or the record
  // cannot decode the bytes, the record's current contents are written and
  // the write's result returned; undecodable bytes are first copied to
  // <file>.bak (replacing an older copy, always with the permission bits
  // 0600), and if that copy fails its error is returned and the file is left
  // alone. A copy made is said on standard error, naming both files, once
  // per file in a process.
  common::Error Load(DataInterface& data) override;
  // Reads the file as it is; undecodable bytes are copied to <file>.bak as
  // Load does, and come back as a DamagedFileError.
  common::Error Read(DataInterface& data) override;
  // Writes the record; does not create directories. Bytes larger than the
  // reader takes (64 MB) are refused, and the file keeps what it held.
  common::Error Save(DataInterface& data) override;
  // Holds the file against other writers (platform::LockForWriting) from
  // the read to the rename.
  common::Error Update(DataInterface& current,
                       const std::function<DataInterface*(const common::Error&)>& next) override;

  const std::string& FilePath() const { return filePath_; }

 private:
  // Reads the file and decodes it into data (creating its folder first
  // when `makeDir`); what looks like a write in progress is read again.
  // Returns the read's error (`readFailed`) or the record's, with the
  // bytes read.
  common::Error readDecoded(DataInterface& data, bool makeDir, std::string& bytes, bool& readFailed);
  // The record's error for bytes read from the file, prefixed with the path
  // for a RecordValueError; undecodable bytes are set aside first.
  common::Error judge(const common::Error& err, const std::string& bytes);
  common::Error write(DataInterface& data, platform::WriteLock* held = nullptr);

  std::string filePath_;
};

std::shared_ptr<Persistor> NewDiskPersistor(std::string filePath);

// Replaces the file at path with contents in the way DiskPersistor writes,
// the new file with the permission bits `mode` and this process as owner,
// whatever the file it replaces had.
common::Error WriteFileAtomic(const std::string& path, std::string_view contents, unsigned mode);

}  // namespace sdk::skyloft::configuration
