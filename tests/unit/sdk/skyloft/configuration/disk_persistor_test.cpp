#include "sdk/skyloft/configuration/disk_persistor.h"

#include "sdk/common/file_helpers/file_helpers.h"
#include "support/latch.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace sdk::skyloft::configuration {
namespace {
namespace fh = common::file_helpers;
using support::FileMode;
using support::ReadFile;
using support::TempDir;

// A record with one text field, stored as {"value":"..."}.
struct Record : DataInterface {
  std::string value = "default";
  // Null by default. Once set, Marshal() fails with it, which lets a test break a save before
  // there are any bytes to write.
  common::Error marshalError;

  common::Result<std::string> Marshal() override {
    if (marshalError) return common::Fail(marshalError);
    return nlohmann::json{{"value", value}}.dump();
  }
  common::Error Unmarshal(std::string_view bytes) override {
    // The last argument turns exceptions off, so broken syntax gives a discarded value that is not
    // an object. The single check below then covers both bad JSON and JSON of the wrong form.
    nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    if (!j.is_object() || !j.contains("value") || !j["value"].is_string())
      return common::NewError("bad record");
    // Assigned after the checks have passed, so a failed decode leaves the default in place for
    // Load to store.
    value = j["value"].get<std::string>();
    return nullptr;
  }
};

// Encodes as Marshal() does, so file contents can be compared as plain strings.
std::string Stored(const std::string& v) { return nlohmann::json{{"value", v}}.dump(); }

// The modes expected below depend on the umask, so it is fixed for the test. It belongs to the
// whole process and has to be put back afterwards.
class DiskPersistorTest : public ::testing::Test {
 protected:
  void SetUp() override { oldMask_ = ::umask(022); }
  void TearDown() override { ::umask(oldMask_); }

  TempDir dir_;
  mode_t oldMask_ = 0;
};

TEST_F(DiskPersistorTest, LoadFallbacks) {
  struct Case {
    std::string name;
    std::string file;                    // relative to the temporary directory
    std::optional<std::string> initial;  // file contents before Load
    unsigned initialMode;
    std::string wantValue;
    std::string wantFile;
    int wantMode;
  };
  // New files get 0600, while a file that is replaced by the defaults keeps its own mode, 0644 or
  // 0640. An empty file counts as undecodable. Directory c is made beforehand so that its case
  // lacks just the file.
  const Case cases[] = {
      {"missing directory and file", "a/b/config.json", std::nullopt, 0, "default", Stored("default"), 0600},
      {"missing file", "c/config.json", std::nullopt, 0, "default", Stored("default"), 0600},
      {"invalid JSON", "d/config.json", "{\"value\": ", 0644, "default", Stored("default"), 0644},
      {"not the record's form", "e/config.json", "[1, 2]", 0640, "default", Stored("default"), 0640},
      {"empty file", "f/config.json", "", 0600, "default", Stored("default"), 0600},
      {"stored record", "g/config.json", Stored("kept"), 0644, "kept", Stored("kept"), 0644},
  };
  ::mkdir(dir_.Path("c").c_str(), 0755);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir_.Path(c.file);
    // Cases without initial contents skip this, so their initialMode of 0 has no effect.
    if (c.initial) support::WriteFile(path, *c.initial, c.initialMode);
    DiskPersistor p(path);
    Record r;
    EXPECT_EQ(p.Load(r), nullptr);
    EXPECT_EQ(r.value, c.wantValue);
    EXPECT_EQ(ReadFile(path), c.wantFile);
    EXPECT_EQ(FileMode(path), c.wantMode);
    EXPECT_TRUE(p.Exists());
  }
  // Directories that Load makes are private to the user; existing ones keep their bits.
  EXPECT_EQ(FileMode(dir_.Path("a")), 0700);
  EXPECT_EQ(FileMode(dir_.Path("a/b")), 0700);
  EXPECT_EQ(FileMode(dir_.Path("c")), 0755);
}

// Being unable to read a file is not the same as finding it damaged. Falling back to defaults here
// would overwrite settings that may be perfectly good, and mode 0200 would even permit that write.
TEST_F(DiskPersistorTest, LoadReturnsPermissionErrorAndLeavesFileUntouched) {
  std::string path = dir_.Path("config.json");
  support::WriteFile(path, "secret settings", 0200);
  // Run without privileges because root can read the file whatever its mode.
  std::string seen = support::RunUnprivileged([&] {
    Record r;
    common::Error err = DiskPersistor(path).Load(r);
    return std::string(fh::IsPermission(err) ? "permission: " : "other: ") + common::ErrorText(err);
  });
  EXPECT_EQ(seen, "permission: open " + path + ": permission denied");
  EXPECT_EQ(ReadFile(path), "secret settings");
  EXPECT_EQ(FileMode(path), 0200);
}

// Load makes missing directories, but Save alone reports the error and makes none.
TEST_F(DiskPersistorTest, SaveDoesNotCreateDirectories) {
  std::string path = dir_.Path("missing/config.json");
  Record r;
  common::Error err = DiskPersistor(path).Save(r);
  // The error keeps its type, so callers can test the errno and need not compare the message.
  auto perr = common::As<fh::PathError>(err);
  ASSERT_NE(perr, nullptr);
  EXPECT_EQ(perr->Code(), ENOENT);
  EXPECT_EQ(err->Error(), "open " + path + ": no such file or directory");
  EXPECT_FALSE(fh::FileExists(dir_.Path("missing")));
}

TEST_F(DiskPersistorTest, SaveReplacesContentsAndKeepsPermissionBits) {
  std::string path = dir_.Path("config.json");
  Record r;
  r.value = "first";
  // No file exists yet, so this save sets the mode itself. The second one finds 0640 and has to
  // carry it over.
  ASSERT_EQ(DiskPersistor(path).Save(r), nullptr);
  EXPECT_EQ(FileMode(path), 0600);

  ::chmod(path.c_str(), 0640);
  r.value = "second";
  ASSERT_EQ(DiskPersistor(path).Save(r), nullptr);
  EXPECT_EQ(ReadFile(path), Stored("second"));
  EXPECT_EQ(FileMode(path), 0640);
  // The directory holds nothing but the target, so no temporary file outlived either save.
  EXPECT_EQ(support::ListDir(dir_.path()), std::vector<std::string>{"config.json"});
}

TEST_F(DiskPersistorTest, SaveWritesThroughSymbolicLinks) {
  support::WriteFile(dir_.Path("real/config.json"), Stored("old"), 0640);
  // A relative target is resolved from the directory of the link, so this leads to
  // real/config.json.
  ASSERT_EQ(::symlink("real/config.json", dir_.Path("link.json").c_str()), 0);
  // The target does not exist yet, and a save through this link has to create it.
  ASSERT_EQ(::symlink("real/new.json", dir_.Path("dangling.json").c_str()), 0);

  Record r;
  r.value = "new";
  ASSERT_EQ(DiskPersistor(dir_.Path("link.json")).Save(r), nullptr);
  ASSERT_EQ(DiskPersistor(dir_.Path("dangling.json")).Save(r), nullptr);

  struct stat st;
  // lstat looks at the link itself. With stat the check would follow it and could not notice a
  // link replaced by a plain file.
  ASSERT_EQ(::lstat(dir_.Path("link.json").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(dir_.Path("real/config.json")), Stored("new"));
  EXPECT_EQ(FileMode(dir_.Path("real/config.json")), 0640);
  ASSERT_EQ(::lstat(dir_.Path("dangling.json").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(dir_.Path("real/new.json")), Stored("new"));
  EXPECT_EQ(FileMode(dir_.Path("real/new.json")), 0600);
  EXPECT_EQ(support::ListDir(dir_.Path("real")), (std::vector<std::string>{"config.json", "new.json"}));
}

TEST_F(DiskPersistorTest, FailedSaveKeepsOldFileAndLeavesNothingBehind) {
  std::string path = dir_.Path("config.json");
  support::WriteFile(path, Stored("old"), 0600);

  Record broken;
  broken.marshalError = common::NewError("cannot encode");
  // The encoding error comes back without a path added to it.
  EXPECT_EQ(common::ErrorText(DiskPersistor(path).Save(broken)), "cannot encode");

  // A full disk: the file size limit makes the write fail half-way.
  std::string seen = support::RunInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 64 bytes. With SIGXFSZ ignored, a write past the limit returns
    // an error where the signal would otherwise end the process. Both settings last as long as the
    // process, hence the child.
    struct rlimit lim {
      64, 64
    };
    ::setrlimit(RLIMIT_FSIZE, &lim);
    Record big;
    big.value = std::string(4096, 'x');
    return common::ErrorText(DiskPersistor(path).Save(big));
  });
  // The message names the path the caller gave, not that of a temporary file.
  EXPECT_EQ(seen, "write " + path + ": file too large");

  // A target that is a directory cannot be replaced.
  ::mkdir(dir_.Path("dir.json").c_str(), 0700);
  Record r;
  EXPECT_NE(DiskPersistor(dir_.Path("dir.json")).Save(r), nullptr);

  // Checked after three failed saves: the old record is whole and no temporary file is left.
  EXPECT_EQ(ReadFile(path), Stored("old"));
  EXPECT_EQ(support::ListDir(dir_.path()), (std::vector<std::string>{"config.json", "dir.json"}));
}

TEST_F(DiskPersistorTest, SaveHonoursPermissionsOfFileAndDirectory) {
  // A read-only file is not replaced even though its directory is writable.
  std::string ro = dir_.Path("ro/config.json");
  // Replacing a file by a rename needs rights on the directory alone, and that directory is opened
  // to everyone below. The save must therefore respect the file's own mode.
  support::WriteFile(ro, Stored("protected"), 0444);
  ::chmod(dir_.Path("ro").c_str(), 0777);
  // A writable file in a directory where no new file may be made is still written.
  std::string fixed = dir_.Path("fixed/config.json");
  support::WriteFile(fixed, Stored("old"), 0666);
  ::chmod(dir_.Path("fixed").c_str(), 0555);

  std::string seen = support::RunUnprivileged([&] {
    Record r;
    r.value = "changed";
    common::Error roErr = DiskPersistor(ro).Save(r);
    // Mode 0555 forbids new files beside the target, so no temporary file can be made and the
    // contents have to be written in place.
    common::Error fixedErr = DiskPersistor(fixed).Save(r);
    return common::ErrorText(roErr) + "|" + common::ErrorText(fixedErr);
  });
  // Nothing follows the bar because the text of a null error is empty: the second save succeeded.
  EXPECT_EQ(seen, "open " + ro + ": permission denied|");
  EXPECT_EQ(ReadFile(ro), Stored("protected"));
  EXPECT_EQ(ReadFile(fixed), Stored("changed"));
  EXPECT_EQ(FileMode(fixed), 0666);
}

TEST_F(DiskPersistorTest, LoadKeepsUndecodableBytesBesideTheFile) {
  std::string path = dir_.Path("config.json");
  std::string bak = path + ".bak";
  Record r;
  ASSERT_EQ(DiskPersistor(path).Load(r), nullptr);  // a missing file has nothing to keep
  EXPECT_FALSE(fh::FileExists(bak));

  // The first text breaks off inside a string, and the second is valid JSON of the wrong form.
  // Both count as undecodable.
  for (const std::string broken : {"{\"value\": \"bearer tok", "[1, 2]"}) {
    support::WriteFile(path, broken, 0644);
    Record fresh;
    ASSERT_EQ(DiskPersistor(path).Load(fresh), nullptr);
    EXPECT_EQ(ReadFile(path), Stored("default"));
    EXPECT_EQ(ReadFile(bak), broken);  // replaced each time
    EXPECT_EQ(FileMode(bak), 0600);
  }
  // The loop left the stored defaults in the file, which decode, so the copy still has the bytes
  // of the last round.
  ASSERT_EQ(DiskPersistor(path).Load(r), nullptr);  // a good file leaves the copy alone
  EXPECT_EQ(ReadFile(bak), "[1, 2]");

  // The copy may hold a login: an older copy that others could read does not
  // pass its mode on.
  ::chmod(bak.c_str(), 0644);
  support::WriteFile(path, "{\"value\": \"bearer again", 0644);
  Record again;
  ASSERT_EQ(DiskPersistor(path).Load(again), nullptr);
  // The newer bytes replace the older copy, so a single copy is kept and not a series.
  EXPECT_EQ(ReadFile(bak), "{\"value\": \"bearer again");
  EXPECT_EQ(FileMode(bak), 0600);
}

TEST_F(DiskPersistorTest, ASetAsideIsSaidOnStandardErrorOncePerFile) {
  const std::string first = dir_.Path("first.json"), second = dir_.Path("second.json");
  support::WriteFile(first, "not json");
  support::WriteFile(second, "[1, 2]");
  auto notice = [](const std::string& path) {
    return "The configuration file " + path +
           " was damaged and has been replaced; what it held was kept in " + path + ".bak.\n";
  };
  testing::internal::CaptureStderr();
  // Read sets the bytes aside without replacing them, so the second read
  // finds the same damage.
  Record r;
  EXPECT_NE(common::As<DamagedFileError>(DiskPersistor(first).Read(r)), nullptr);
  EXPECT_NE(common::As<DamagedFileError>(DiskPersistor(first).Read(r)), nullptr);
  EXPECT_EQ(DiskPersistor(first).Load(r), nullptr);
  EXPECT_EQ(DiskPersistor(second).Load(r), nullptr);
  // A file that is merely missing or empty has nothing to set aside.
  support::WriteFile(dir_.Path("empty.json"), "");
  EXPECT_EQ(DiskPersistor(dir_.Path("empty.json")).Load(r), nullptr);
  EXPECT_EQ(DiskPersistor(dir_.Path("missing.json")).Load(r), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), notice(first) + notice(second));
  EXPECT_EQ(ReadFile(first + ".bak"), "not json");
}

// Reading a pipe can block and /dev/zero has no end, so such paths are refused with an error.
// Unlike undecodable contents, they do not lead to the defaults being stored.
TEST_F(DiskPersistorTest, LoadRefusesWhatIsNotAPlainFile) {
  std::string fifo = dir_.Path("fifo/config.json");
  std::string zero = dir_.Path("zero/config.json");
  std::string big = dir_.Path("big/config.json");
  ASSERT_EQ(fh::MkdirAll(dir_.Path("fifo"), 0700), nullptr);
  ASSERT_EQ(fh::MkdirAll(dir_.Path("zero"), 0700), nullptr);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  support::WriteFile(big, "", 0600);
  // One byte more than 64 MB, that is 67108865 bytes, so the limit is tested right at its edge.
  ASSERT_EQ(::truncate(big.c_str(), (64 << 20) + 1), 0);  // sparse: no disk used

  // In a child with a time limit: reading a pipe or a device used to block or grow forever.
  std::string seen = support::RunInChild([&] {
    ::alarm(20);
    std::string out;
    for (const std::string& path : {fifo, zero, big}) {
      Record r;
      out += common::ErrorText(DiskPersistor(path).Load(r)) + "\n";
    }
    return out;
  });
  // The link to /dev/zero is judged by its target but reported under its own path.
  EXPECT_EQ(seen, "read " + fifo + ": not a regular file\nread " + zero + ": not a regular file\nread " +
                      big + ": file is larger than 64 MB\n");
  struct stat st;
  // lstat shows that the pipe is still there and was not replaced by a file of defaults.
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::stat(big.c_str(), &st), 0);
  // The size is unchanged and no copy exists below, so the large file was neither rewritten nor
  // set aside as damaged.
  EXPECT_EQ(st.st_size, (64 << 20) + 1);
  EXPECT_FALSE(fh::FileExists(big + ".bak"));
}

TEST_F(DiskPersistorTest, SaveRemovesStaleTemporaryFilesOfItsOwnPattern) {
  std::string path = dir_.Path("config.json");
  // Two names fit the pattern of a dot, the file's name, .tmp- and six characters. The others miss
  // it by one detail: a seventh character, another file name, or no leading dot.
  for (const char* name : {".config.json.tmp-aB3xY9", ".config.json.tmp-Zz0Qq1", ".config.json.tmp-aB3xY9z",
                           ".other.json.tmp-aB3xY9", "config.json.tmp-aB3xY9"})
    support::WriteFile(dir_.Path(name), "{\"IAMToken\":\"fresh\"}");
  // A writer at work holds the lock on its file, however long it takes.
  int busy = ::open(dir_.Path(".config.json.tmp-Zz0Qq1").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  // A flock lock belongs to the opened file, not to the process. The save opens the file anew and
  // so meets this lock even within the same process.
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);

  Record r;
  ASSERT_EQ(DiskPersistor(path).Save(r), nullptr);
  ::close(busy);
  // The unlocked one of the pattern is removed at once, young as it is.
  EXPECT_EQ(support::ListDir(dir_.path()),
            (std::vector<std::string>{".config.json.tmp-Zz0Qq1", ".config.json.tmp-aB3xY9z",
                                      ".other.json.tmp-aB3xY9", "config.json", "config.json.tmp-aB3xY9"}));
  // Closing the descriptor released the lock, so the file spared by the first save is now stale
  // and goes. The three names outside the pattern stay.
  ASSERT_EQ(DiskPersistor(path).Save(r), nullptr);
  EXPECT_EQ(support::ListDir(dir_.path()),
            (std::vector<std::string>{".config.json.tmp-aB3xY9z", ".other.json.tmp-aB3xY9", "config.json",
                                      "config.json.tmp-aB3xY9"}));
}

// Rewrites the file in place, as a writer that truncates it and then fills
// it does: the file is empty, then holds `partial`, then `whole`, with a
// pause after each step. Opens `truncated` once the file is empty.
void RewriteInPlace(const std::string& path, const std::string& partial, const std::string& whole,
                    std::chrono::milliseconds pause, support::Latch* truncated) {
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  truncated->Open();
  ASSERT_GE(fd, 0);
  std::this_thread::sleep_for(pause);
  ASSERT_EQ(::pwrite(fd, partial.data(), partial.size(), 0), static_cast<ssize_t>(partial.size()));
  std::this_thread::sleep_for(pause);
  ASSERT_EQ(::pwrite(fd, whole.data(), whole.size(), 0), static_cast<ssize_t>(whole.size()));
  ::close(fd);
}

TEST_F(DiskPersistorTest, AFileBeingRewrittenInPlaceIsReadOnceItsWriterHasFinished) {
  const std::string path = dir_.Path("config.json");
  const std::string whole = Stored("bearer token of the host");
  for (bool load : {true, false}) {
    SCOPED_TRACE(load ? "Load" : "Read (before a token write)");
    support::WriteFile(path, Stored("old"), 0600);
    // The writer has truncated the file when the read comes, and is about
    // to write it again; the read starts in its first pause.
    support::Latch truncated;
    std::thread writer(RewriteInPlace, path, whole.substr(0, 12), whole, std::chrono::milliseconds(120),
                       &truncated);
    EXPECT_TRUE(truncated.WaitFor(support::kEventWait)) << "the writer never truncated the file";
    Record r;
    DiskPersistor p(path);
    EXPECT_EQ(load ? p.Load(r) : p.Read(r), nullptr);
    writer.join();
    EXPECT_EQ(r.value, "bearer token of the host");
    EXPECT_EQ(ReadFile(path), whole);
    EXPECT_FALSE(fh::FileExists(path + ".bak"));
  }

  // One that stays empty or cut off is damaged, as before: set aside, then replaced.
  for (const std::string& stuck : {std::string(), whole.substr(0, 12)}) {
    support::WriteFile(path, stuck, 0600);
    Record r;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DiskPersistor(path).Load(r), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(ReadFile(path), Stored("default"));
    EXPECT_EQ(fh::FileExists(path + ".bak"), !stuck.empty());
    ::unlink((path + ".bak").c_str());
  }
}

// A record whose Unmarshal says so to the test while Update waits between
// the read and the save.
struct ChangeOfOneKey : DataInterface {
  nlohmann::json object = nlohmann::json::object();
  common::Result<std::string> Marshal() override { return object.dump(); }
  common::Error Unmarshal(std::string_view bytes) override {
    object = nlohmann::json::parse(bytes, nullptr, false);
    return object.is_object() ? nullptr : common::NewError("bad record");
  }
};

TEST_F(DiskPersistorTest, AnUpdateKeepsOtherWritersOutFromItsReadToItsRename) {
  const std::string path = dir_.Path("config.json");
  support::WriteFile(path, R"({"region":"old","token":"old"})", 0600);
  support::Latch readDone;
  std::atomic<bool> otherDone = false;
  // A token write that takes its time between the read and the rename...
  std::thread refresh([&] {
    ChangeOfOneKey current;
    common::Error err =
        DiskPersistor(path).Update(current, [&](const common::Error& readErr) -> DataInterface* {
          EXPECT_EQ(readErr, nullptr);
          readDone.Open();
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          // ... during which the other writer has not written.
          EXPECT_FALSE(otherDone);
          current.object["token"] = "new";
          return &current;
        });
    EXPECT_EQ(err, nullptr);
  });
  EXPECT_TRUE(readDone.WaitFor(support::kEventWait)) << "the token write never read the file";
  // ... and another writer that changes the region in that window, under the same lock.
  ChangeOfOneKey other;
  EXPECT_EQ(DiskPersistor(path).Update(other,
                                       [&](const common::Error&) -> DataInterface* {
                                         other.object["region"] = "other";
                                         return &other;
                                       }),
            nullptr);
  otherDone = true;
  refresh.join();
  EXPECT_EQ(ReadFile(path), R"({"region":"other","token":"new"})");
}

TEST_F(DiskPersistorTest, SaveRefusesWhatTheReaderWouldRefuse) {
  const std::string path = dir_.Path("config.json");
  support::WriteFile(path, Stored("old"), 0600);
  struct Big : DataInterface {
    common::Result<std::string> Marshal() override { return std::string(fh::kMaxFileSize + 1, ' '); }
    common::Error Unmarshal(std::string_view) override { return nullptr; }
  } big;
  common::Error err = DiskPersistor(path).Save(big);
  EXPECT_EQ(common::ErrorText(err),
            "write " + path +
                ": the new contents are larger than 64 MB, the most that is read back; "
                "the file keeps what it held");
  EXPECT_TRUE(ReadFile(path) == Stored("old"));
}

// Links made by another user, as in a home that user prepared. The kernel
// lets only the administrator give a link away.
class ForeignLinks : public DiskPersistorTest {
 protected:
  void SetUp() override {
    DiskPersistorTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "links of another user can only be made by root";
  }
  // A link at `at` to `to`, owned by uid 4242.
  void ForeignLink(const std::string& to, const std::string& at) {
    ASSERT_EQ(::symlink(to.c_str(), at.c_str()), 0);
    ASSERT_EQ(::lchown(at.c_str(), 4242, 4242), 0);
  }
};

TEST_F(ForeignLinks, AreNotFollowedToFilesOfOthersAndNothingIsWritten) {
  // Files of root's, the user who runs the plug-in here.
  const std::string secret = dir_.Path("root-owned"), other = dir_.Path("root-owned-too");
  support::WriteFile(secret, "not JSON, and not the link owner's", 0644);
  support::WriteFile(other, "root's own", 0644);
  const std::string path = dir_.Path("home/config.json");
  ASSERT_EQ(fh::MkdirAll(dir_.Path("home"), 0755), nullptr);
  ForeignLink(secret, path);
  ForeignLink(other, path + ".bak");

  const std::string why =
      "open " + path + ": not following the symbolic link " + path +
      ": it belongs to uid 4242, neither to this user (uid 0) nor to the owner of the file it "
      "leads to (uid 0)";
  Record r;
  EXPECT_EQ(common::ErrorText(DiskPersistor(path).Load(r)), why);
  EXPECT_EQ(common::ErrorText(DiskPersistor(path).Save(r)), why);
  ChangeOfOneKey current;
  EXPECT_EQ(common::ErrorText(DiskPersistor(path).Update(current,
                                                         [&](const common::Error&) -> DataInterface* {
                                                           ADD_FAILURE() << "the update went on";
                                                           return &current;
                                                         })),
            why);
  EXPECT_TRUE(fh::IsRefused(DiskPersistor(path).Read(r)));
  EXPECT_EQ(ReadFile(secret), "not JSON, and not the link owner's");
  EXPECT_EQ(FileMode(secret), 0644);
  EXPECT_EQ(ReadFile(other), "root's own");
  EXPECT_EQ(FileMode(other), 0644);

  // Nor is a link to nothing, where a write would make a file of root's.
  ::unlink(path.c_str());
  ForeignLink(dir_.Path("would-be-made"), path);
  EXPECT_EQ(
      common::ErrorText(DiskPersistor(path).Save(r)),
      "open " + path + ": not following the symbolic link " + path +
          ": it belongs to uid 4242, neither to this user (uid 0) nor to the owner of a file it leads to "
          "(there is none)");
  EXPECT_FALSE(fh::FileExists(dir_.Path("would-be-made")));

  // The backup's link is refused too, before the damaged file is replaced.
  ::unlink(path.c_str());
  support::WriteFile(path, "damaged", 0600);
  EXPECT_TRUE(fh::IsRefused(DiskPersistor(path).Load(r)));
  EXPECT_EQ(ReadFile(path), "damaged");
  EXPECT_EQ(ReadFile(other), "root's own");
}

TEST_F(ForeignLinks, AreFollowedToTheLinkOwnersOwnFiles) {
  const std::string theirs = dir_.Path("theirs.json");
  support::WriteFile(theirs, Stored("their settings"), 0644);
  ASSERT_EQ(::chown(theirs.c_str(), 4242, 4242), 0);
  const std::string path = dir_.Path("config.json");
  ForeignLink(theirs, path);
  Record r;
  ASSERT_EQ(DiskPersistor(path).Load(r), nullptr);
  EXPECT_EQ(r.value, "their settings");
  r.value = "changed";
  ASSERT_EQ(DiskPersistor(path).Save(r), nullptr);
  EXPECT_EQ(ReadFile(theirs), Stored("changed"));
}

}  // namespace
}  // namespace sdk::skyloft::configuration
