// Paths as Windows names them: separators, drives, network shares and the
// names of devices.
#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/skyloft/configuration/config_helpers/config_helpers.h"
#include "sdk/skyloft/configuration/disk_persistor.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace sdk::skyloft::configuration {
namespace {

namespace fh = common::file_helpers;
namespace helpers = config_helpers;

// The same rule is checked twice: on JoinPath alone, then through the helpers that build on
// SKYLOFT_HOME, given there with forward slashes.
TEST(WindowsPaths, AreJoinedWithBackslashesOnly) {
  struct Case {
    std::string base, want;
  };
  // Dot segments are resolved as text and stop at the root: in C:\a\..\..\b\. the first .. cancels
  // a, the second has nothing left to remove, and C:\b remains. A leading double separator must
  // survive, because it marks a network share.
  const Case cases[] = {
      {"C:\\Users\\me", "C:\\Users\\me\\.skyloft"},
      {"C:/work/", "C:\\work\\.skyloft"},
      {"C:\\a\\..\\..\\b\\.", "C:\\b\\.skyloft"},
      {"Z:\\", "Z:\\.skyloft"},
      // A bare drive names its current folder, as it does to every program.
      {"Z:", "Z:.skyloft"},
      {"Z:work", "Z:work\\.skyloft"},
      {"\\\\host\\share", "\\\\host\\share\\.skyloft"},
      {"//host/share/dir/", "\\\\host\\share\\dir\\.skyloft"},
      {"relative/dir", "relative\\dir\\.skyloft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    EXPECT_EQ(helpers::JoinPath({c.base, ".skyloft"}), c.want);
  }
  support::ScopedEnv env{{"SKYLOFT_HOME", "C:/Users/me"}};
  EXPECT_EQ(helpers::ConfigFilePath(), "C:\\Users\\me\\.skyloft\\config.json");
  EXPECT_EQ(helpers::CFConfigFilePath(), "C:\\Users\\me\\.skyloft\\.cf\\config.json");
  EXPECT_EQ(helpers::PluginDir("offerkeep"), "C:\\Users\\me\\.skyloft\\plugins\\offerkeep");
}

// The current folder belongs to the whole process, so it is put back before dir goes out of scope;
// Windows does not remove a folder that is some process's current one.
TEST(WindowsPaths, ABareDriveAsHomeIsThatDrivesCurrentFolder) {
  support::TempDir dir;
  wchar_t before[MAX_PATH];
  ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, before), 0u);
  const std::wstring wide(dir.path().begin(), dir.path().end());  // an ASCII path
  ASSERT_TRUE(::SetCurrentDirectoryW(wide.c_str()));
  // The first two characters are the drive letter and its colon, with no separator after them.
  const std::string drive = dir.path().substr(0, 2);
  {
    support::ScopedEnv env{{"SKYLOFT_HOME", drive}};
    EXPECT_EQ(helpers::ConfigFilePath(), drive + ".skyloft\\config.json");
    // A minimal record: Load finds no file yet, so the text from Marshal is what ends up on disk.
    struct : DataInterface {
      common::Result<std::string> Marshal() override { return std::string("{}"); }
      common::Error Unmarshal(std::string_view) override { return nullptr; }
    } record;
    EXPECT_EQ(DiskPersistor(helpers::ConfigFilePath()).Load(record), nullptr);
  }
  ::SetCurrentDirectoryW(before);
  // Read by the full path after the folder was restored, which proves where the drive-relative
  // path led.
  EXPECT_EQ(support::ReadFile(dir.Path(".skyloft/config.json")), "{}");
}

TEST(WindowsPaths, DeviceNamesAreRefusedAsNoFile) {
  for (const std::string name :
       {"AUX", "com1", "CON", "nul.json", "C:\\somewhere\\LPT3.txt", "prn ", "\\\\.\\COM2"}) {
    SCOPED_TRACE(name);
    common::Result<std::string> read = fh::ReadFileOrStream(name);
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(fh::IsRefused(read.error()));
    EXPECT_EQ(read.error()->Error(), "read " + name + ": the name of a device, not a file");
  }
  // Names that only begin like one are files.
  support::TempDir dir;
  // COM10 is a file because only a single digit after COM makes a device name.
  for (const std::string name : {"auxiliary.json", "COM10", "console.json"}) {
    support::WriteFile(dir.Path(name), "{}");
    EXPECT_EQ(fh::ReadFileOrStream(dir.Path(name)).value_or("<error>"), "{}") << name;
  }
}

}  // namespace
}  // namespace sdk::skyloft::configuration
