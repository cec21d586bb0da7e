#include "sdk/skyloft/configuration/disk_persistor.h"

#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/common/json/scan.h"
#include "sdk/common/output/output.h"
#include "sdk/common/strings/strings.h"
#include "sdk/i18n/i18n.h"
#include "sdk/platform/files.h"

#include <cerrno>
#include <chrono>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace sdk::skyloft::configuration {
namespace fh = common::file_helpers;

namespace {

common::Error WriteReplacing(const std::string& path, std::string_view contents, std::optional<unsigned> mode,
                             platform::WriteLock* held = nullptr) {
  return fh::PlatformError(platform::ReplaceContents(path, contents, mode, held), path);
}

}  // namespace

common::Error WriteFileAtomic(const std::string& path, std::string_view contents, unsigned mode) {
  return WriteReplacing(path, contents, mode);
}

bool DiskPersistor::Exists() { return fh::FileExists(filePath_); }

namespace {

// The pauses before a file that looks half written is read again: about
// half a second in all.
constexpr int kRereadPausesMs[] = {10, 20, 40, 80, 150, 200};

// Says on standard error, once per file in a run, that the file's bytes went
// to its backup: its settings (a login among them) are gone from the file,
// and the user is to learn where they are. The start-up's read of the
// locale, whose errors no one sees, is often the read that finds the damage.
void sayDamaged(const std::string& path, const std::string& backup) {
  static std::mutex mu;
  static auto* told = new std::set<std::string>;
  {
    std::lock_guard lock(mu);
    if (!told->insert(path).second) return;
  }
  namespace output = common::output;
  output::StandardOutput().Flush();
  output::Output& err = output::StandardError();
  err.Write(
      i18n::T("The configuration file {{.File}} was damaged and has been replaced; what it held was "
              "kept in {{.Backup}}.",
              {{"File", common::strings::Printable(path)}, {"Backup", common::strings::Printable(backup)}}) +
      "\n");
  err.Flush();
}

}  // namespace

common::Error DiskPersistor::readDecoded(DataInterface& data, bool makeDir, std::string& bytes,
                                         bool& readFailed) {
  readFailed = true;
  if (makeDir) {
    if (common::Error err = fh::MkdirAll(platform::DirName(filePath_), 0700)) return err;
  }
  for (size_t attempt = 0;; ++attempt) {
    common::Result<std::string> read = fh::ReadSettingsFile(filePath_);
    if (!read) return read.error();
    readFailed = false;
    bytes = std::move(*read);
    common::Error err = data.Unmarshal(bytes);
    if (!err || common::As<RecordValueError>(err) || attempt == std::size(kRereadPausesMs) ||
        !common::json::LooksUnfinished(bytes))
      return err;
    std::this_thread::sleep_for(std::chrono::milliseconds(kRereadPausesMs[attempt]));
  }
}

common::Error DiskPersistor::judge(const common::Error& err, const std::string& bytes) {
  if (!err) return nullptr;
  if (common::As<RecordValueError>(err))
    return std::make_shared<RecordValueError>(filePath_ + ": " + err->Error());
  // The file is about to be replaced: its bytes may still hold a login.
  if (!bytes.empty()) {
    const std::string backup = filePath_ + ".bak";
    if (common::Error berr = WriteFileAtomic(backup, bytes, 0600)) return berr;
    sayDamaged(filePath_, backup);
  }
  return err;
}

common::Error DiskPersistor::Load(DataInterface& data) {
  std::string bytes;
  bool readFailed = false;
  common::Error err = readDecoded(data, true, bytes, readFailed);
  if (readFailed) {
    // Neither a file we may not read nor one we refused to read is ours to replace.
    if (fh::IsPermission(err) || fh::IsRefused(err)) return err;
    return write(data);
  }
  err = judge(err, bytes);
  if (!err || common::As<RecordValueError>(err) || common::As<fh::PathError>(err)) return err;
  return write(data);
}

common::Error DiskPersistor::Read(DataInterface& data) {
  std::string bytes;
  bool readFailed = false;
  common::Error err = readDecoded(data, false, bytes, readFailed);
  if (readFailed) return err;
  err = judge(err, bytes);
  if (!err || common::As<RecordValueError>(err) || common::As<fh::PathError>(err)) return err;
  return std::make_shared<DamagedFileError>(err->Error());
}

common::Error DiskPersistor::Save(DataInterface& data) { return write(data); }

common::Error DiskPersistor::Update(DataInterface& current,
                                    const std::function<DataInterface*(const common::Error&)>& next) {
  platform::WriteLock lock;
  if (platform::FileError err = platform::LockForWriting(filePath_, lock))
    return fh::PlatformError(err, filePath_);
  common::Error readErr = Read(current);
  DataInterface* out = next(readErr);
  if (!out) return readErr;
  return write(*out, &lock);
}

common::Error DiskPersistor::write(DataInterface& data, platform::WriteLock* held) {
  auto bytes = data.Marshal();
  if (!bytes) return bytes.error();
  // A file that its reader would refuse is worse than the old one.
  if (bytes->size() > fh::kMaxFileSize) {
    return std::make_shared<fh::PathError>(
        "write", filePath_, EFBIG,
        "the new contents are larger than 64 MB, the most that is read back; "
        "the file keeps what it held");
  }
  return WriteReplacing(filePath_, *bytes, std::nullopt, held);
}

std::shared_ptr<Persistor> NewDiskPersistor(std::string filePath) {
  return std::make_shared<DiskPersistor>(std::move(filePath));
}

}  // namespace sdk::skyloft::configuration
