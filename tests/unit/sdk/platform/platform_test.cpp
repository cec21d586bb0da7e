// The operating-system layer, the same cases on every system: these run
// against the POSIX implementation here and the Windows one under Wine.
#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/platform/console.h"
#include "sdk/platform/files.h"
#include "sdk/platform/process.h"
#include "sdk/platform/type_name.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

namespace sdk::platform {
namespace {

namespace fh = common::file_helpers;

// A folder name with a space and letters outside ASCII, as a user's home may have.
constexpr const char* kAwkwardName = "Jos\xC3\xA9 M\xC3\xBCller \xE6\x97\xA5\xE6\x9C\xAC";

TEST(PlatformFiles, ReplaceWritesWholeFilesAndLeavesNoTemporaries) {
  support::TempDir dir;
  const std::string folder = dir.Path(kAwkwardName);
  ASSERT_EQ(fh::MkdirAll(folder + "/a/b", 0700), nullptr);
  const std::string path = folder + "/a/b/config.json";

  // A FileError converts to true when the call failed, so ASSERT_FALSE here means success. The
  // three writes create the file, replace it with longer text and then empty it; a shorter text
  // must leave no tail of the longer one.
  ASSERT_FALSE(ReplaceContents(path, "first", std::nullopt));
  EXPECT_EQ(support::ReadFile(path), "first");
  ASSERT_FALSE(ReplaceContents(path, "second, longer than the first", 0600u));
  EXPECT_EQ(support::ReadFile(path), "second, longer than the first");
  ASSERT_FALSE(ReplaceContents(path, "", std::nullopt));
  EXPECT_EQ(support::ReadFile(path), "");
  // The listing must name the target alone, so neither a temporary nor a lock file may stay in the
  // folder.
  EXPECT_EQ(support::ListDir(folder + "/a/b"), std::vector<std::string>{"config.json"});

  // A folder in the way is refused, and stays.
  ASSERT_EQ(fh::MkdirAll(folder + "/a/b/dir", 0700), nullptr);
  // The error names the step that failed as well as the code, and callers build their message from
  // both.
  FileError err = ReplaceContents(folder + "/a/b/dir", "x", std::nullopt);
  EXPECT_EQ(err.Op, "open");
  EXPECT_EQ(err.Code, EISDIR);
  EXPECT_TRUE(IsDirectory(folder + "/a/b/dir"));
}

TEST(PlatformFiles, ConcurrentWritersEachLeaveAWholeFile) {
  support::TempDir dir;
  const std::string path = dir.Path("shared.json");
  // The two texts differ in letter and in length, so a mixed or badly cut file equals neither of
  // them.
  const std::string a(100000, 'a'), b(50000, 'b');
  std::vector<std::thread> writers;
  for (int i = 0; i < 4; ++i) {
    writers.emplace_back([&, i] {
      for (int n = 0; n < 20; ++n) {
        // Odd writers store a and even ones b, 80 replacements in all on one path. Losing the race
        // is no error: each call has to succeed.
        const FileError err = ReplaceContents(path, i % 2 ? a : b, std::nullopt);
        EXPECT_FALSE(err) << err.Op << " " << err.Code;
      }
    });
  }
  for (std::thread& t : writers) t.join();
  const std::optional<std::string> last = support::ReadFile(path);
  // Which writer comes last is left open; only the wholeness of its text is checked.
  EXPECT_TRUE(last == a || last == b);
  EXPECT_EQ(support::ListDir(dir.path()), std::vector<std::string>{"shared.json"});
}

TEST(PlatformFiles, AWriterWaitsWhileAnotherHoldsTheFile) {
  support::TempDir dir;
  const std::string path = dir.Path("config.json");
  ASSERT_FALSE(ReplaceContents(path, "first", std::nullopt));
  // Must be declared before the thread starts, since it is the hold that the other writer runs
  // into.
  WriteLock hold;
  ASSERT_FALSE(LockForWriting(path, hold));
  ASSERT_TRUE(hold.Held());
  std::atomic<bool> replaced = false;
  std::thread other([&] {
    EXPECT_FALSE(ReplaceContents(path, "the other writer's", std::nullopt));
    // Set only after ReplaceContents has returned, so a false flag means the other writer is not
    // through yet.
    replaced = true;
  });
  // Gives the other thread time to reach the held file. Without the pause the check below could
  // run before that thread had even started.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(replaced);
  // The holder's own replace goes through its hold.
  EXPECT_FALSE(ReplaceContents(path, "the holder's", std::nullopt, &hold));
  EXPECT_EQ(support::ReadFile(path), "the holder's");
  EXPECT_FALSE(replaced);
  // Has to come before the join: the other writer cannot finish while the hold lasts, so joining
  // first would wait forever.
  hold.Release();
  other.join();
  EXPECT_EQ(support::ReadFile(path), "the other writer's");
  EXPECT_EQ(support::ListDir(dir.path()), std::vector<std::string>{"config.json"});
}

// Both leftovers start with the target's name and ".tmp-", but only the one ending in the six
// characters AbC123 goes. The one ending in "long-name" must survive, so the prefix alone does not
// mark a file for removal.
TEST(PlatformFiles, StaleTemporariesOfKilledWritersAreRemoved) {
  support::TempDir dir;
  support::WriteFile(dir.Path(".config.json.tmp-AbC123"), "half a file");
  support::WriteFile(dir.Path(".config.json.tmp-long-name"), "not one of ours");
  ASSERT_FALSE(ReplaceContents(dir.Path("config.json"), "{}", std::nullopt));
  EXPECT_EQ(support::ListDir(dir.path()),
            (std::vector<std::string>{".config.json.tmp-long-name", "config.json"}));
}

TEST(PlatformFiles, ReadWholeReadsRegularFilesAndRefusesTheRest) {
  support::TempDir dir;
  const std::string path = dir.Path(std::string(kAwkwardName) + ".json");
  // The text is 12 bytes long: 5 for "bytes", 2 for the line ending, 1 for the NUL and 4 for
  // "kept". The length is passed because the NUL would otherwise end the string; the line ending
  // must come back unconverted on every system.
  support::WriteFile(path, std::string("bytes\r\n\0kept", 12));
  std::string out;
  ASSERT_FALSE(ReadWhole(path, false, 100, out));
  EXPECT_EQ(out, std::string("bytes\r\n\0kept", 12));

  // A limit of 11 is one byte short of the file. The refusal also clears out, which still held the
  // text of the read before.
  FileError err = ReadWhole(path, false, 11, out);
  EXPECT_EQ(err.Refused, FileError::Refusal::TooLarge);
  EXPECT_EQ(out, "");

  err = ReadWhole(dir.Path("missing"), false, 100, out);
  EXPECT_EQ(err.Op, "open");
  EXPECT_EQ(err.Code, ENOENT);
  EXPECT_TRUE(fh::IsNotExist(fh::PlatformError(err, "missing")));

  // For a folder the failing step is "read", where the missing file above failed at "open".
  err = ReadWhole(dir.path(), true, 100, out);
  EXPECT_EQ(err.Op, "read");
  EXPECT_EQ(err.Code, EISDIR);
}

TEST(PlatformFiles, PathsSplitAtTheSystemsSeparators) {
  EXPECT_EQ(DirName("a/b/c.json"), "a/b");
  EXPECT_EQ(DirName("c.json"), ".");
  EXPECT_EQ(DirName("/c.json"), "/");
  EXPECT_EQ(DirName("a//b.json"), "a");
  // The separators reported by the system decide what to expect: without the backslash among them,
  // the whole Windows path is one file name and its folder is ".".
  const bool backslash = PathSeparators().find('\\') != std::string_view::npos;
  EXPECT_EQ(DirName("C:\\Users\\me\\c.json"), backslash ? "C:\\Users\\me" : ".");
  EXPECT_EQ(OSName() == "windows", backslash);
}

TEST(PlatformFiles, TheTraceFileIsAppendedTo) {
  support::TempDir dir;
  const std::string path = dir.Path(std::string(kAwkwardName) + ".log");
  for (const char* line : {"one\n", "two\n"}) {
    FileError error;
    // Opened anew for each line, so the second open has to keep what the first one wrote.
    const int fd = OpenTraceFile(path, error);
    ASSERT_GE(fd, 0) << error.Code;
    EXPECT_FALSE(IsTerminal(fd));
    EXPECT_EQ(WriteAll(fd, line), 0);
    EXPECT_EQ(Close(fd), 0);
  }
  EXPECT_EQ(support::ReadFile(path), "one\ntwo\n");
  if (support::HasPermissionBits()) {
    EXPECT_EQ(support::FileMode(path), 0600);
  }

  FileError error;
  // Missing parent folders are not created; the call returns -1 and fills in the error.
  EXPECT_EQ(OpenTraceFile(dir.Path("no/such/folder/trace.log"), error), -1);
  EXPECT_EQ(error.Op, "open");
  EXPECT_EQ(error.Code, ENOENT);
}

TEST(PlatformProcess, EnvironmentAndLocalTime) {
  support::ScopedEnv env;
  env.Set("OFFERKEEP_PLATFORM_TEST", kAwkwardName);
  EXPECT_EQ(GetEnv("OFFERKEEP_PLATFORM_TEST"), kAwkwardName);
  env.Set("OFFERKEEP_PLATFORM_TEST", std::nullopt);
  EXPECT_EQ(GetEnv("OFFERKEEP_PLATFORM_TEST"), std::nullopt);

  // Starts at 1 so that a zero below can only have been written by LocalTime.
  long offset = 1;
  env.Set("TZ", "UTC");
  const std::tm local = LocalTime(0, offset);
  if (offset == 0) {  // where the zone follows TZ
    EXPECT_EQ(local.tm_year, 70);
    EXPECT_EQ(local.tm_hour, 0);
  }
  // Holds in any zone: the offset is in seconds, and 14 hours is the largest in use.
  EXPECT_LE(offset < 0 ? -offset : offset, 14 * 3600);
}

// Lies in the unnamed namespace, which its expected name below has to show.
struct Plain {};

TEST(PlatformTypeName, NamesAsWrittenInCpp) {
  struct Case {
    const std::type_info& type;
    std::string want;
  };
  const Case cases[] = {
      {typeid(int), "int"},
      {typeid(unsigned long long*), "unsigned long long*"},
      {typeid(WriteLock), "sdk::platform::WriteLock"},
      {typeid(Plain), "sdk::platform::(anonymous namespace)::Plain"},
      // The same with either standard library: no "std::__1::" from LLVM's.
      {typeid(std::pair<int, long>*), "std::pair<int, long>*"},
      {typeid(std::less<long>), "std::less<long>"},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeName(c.type), c.want);
}

}  // namespace
}  // namespace sdk::platform
