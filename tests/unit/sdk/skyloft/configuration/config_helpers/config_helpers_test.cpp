/*
 * Checks how configuration paths follow from environment variables, how path elements are joined
 * and how the temporary directory is made. A table of environments is applied one row at a time
 * through a scoped guard, and the paths are compared with ones built from the expected
 * configuration directory. The temporary directory tests touch the disk, so they first point
 * SKYLOFT_HOME into a fresh directory.
 */
#include "sdk/skyloft/configuration/config_helpers/config_helpers.h"

#include "sdk/common/file_helpers/file_helpers.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <vector>

namespace sdk::skyloft::configuration::config_helpers {
namespace {
using Env = std::optional<std::string>;

// Env{} stands for a variable that is not set and "" for one set to nothing; the table tries both.
// Its rows fill these fields by position, so their order matters.
struct Environment {
  Env skyloftHome, homeDrive, homePath, userProfile, home;
};

// Sets all five variables for the object's lifetime.
class WithEnvironment {
 public:
  // All five variables are passed, unset ones too, so a value from the surrounding shell cannot
  // decide a case.
  explicit WithEnvironment(const Environment& e)
      : vars_{{"SKYLOFT_HOME", e.skyloftHome},
              {"HOMEDRIVE", e.homeDrive},
              {"HOMEPATH", e.homePath},
              {"USERPROFILE", e.userProfile},
              {"HOME", e.home}} {}

 private:
  support::ScopedEnv vars_;
};

TEST(Locations, FollowTheEnvironment) {
  struct Case {
    std::string name;
    Environment env;
    // Kept apart from wantConfigDir because SKYLOFT_HOME moves only the configuration directory:
    // with "/work/d" and HOME "/home/u" the home stays "/home/u".
    std::string wantHome;
    std::string wantConfigDir;
  };
  const Case cases[] = {
      {"SKYLOFT_HOME names the directory holding .skyloft",
       {"/work/d", Env{}, Env{}, Env{}, "/home/u"},
       "/home/u",
       "/work/d/.skyloft"},
      {"SKYLOFT_HOME is cleaned",
       {"/work//x/../d/", Env{}, Env{}, Env{}, "/home/u"},
       "/home/u",
       "/work/d/.skyloft"},
      {"relative SKYLOFT_HOME stays relative", {"rel", Env{}, Env{}, Env{}, Env{}}, "", "rel/.skyloft"},
      {"empty SKYLOFT_HOME counts as unset",
       {"", Env{}, Env{}, Env{}, "/home/u"},
       "/home/u",
       "/home/u/.skyloft"},
      {"HOMEDRIVE and HOMEPATH joined as they are",
       {Env{}, "/drive", "/Users/ann", "/profile", "/home/u"},
       "/drive/Users/ann",
       "/drive/Users/ann/.skyloft"},
      {"USERPROFILE when HOMEDRIVE and HOMEPATH are unset",
       {Env{}, Env{}, Env{}, "/Users/ann", "/home/u"},
       "/Users/ann",
       "/Users/ann/.skyloft"},
      {"USERPROFILE when HOMEDRIVE and HOMEPATH are empty",
       {Env{}, "", "", "/Users/ann", "/home/u"},
       "/Users/ann",
       "/Users/ann/.skyloft"},
      {"HOME when the Windows variables are empty",
       {Env{}, "", "", "", "/home/u"},
       "/home/u",
       "/home/u/.skyloft"},
      {"no home at all gives a relative directory", {Env{}, Env{}, Env{}, Env{}, Env{}}, "", ".skyloft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WithEnvironment env(c.env);
    EXPECT_EQ(UserHomeDir(), c.wantHome);
    EXPECT_EQ(ConfigDir(), c.wantConfigDir);
    EXPECT_EQ(ConfigFilePath(), c.wantConfigDir + "/config.json");
    EXPECT_EQ(PluginRepoDir(), c.wantConfigDir + "/plugins");
    EXPECT_EQ(PluginDir("offerkeep"), c.wantConfigDir + "/plugins/offerkeep");
    EXPECT_EQ(CFHome(), c.wantConfigDir);
    EXPECT_EQ(CFConfigDir(), c.wantConfigDir + "/.cf");
    EXPECT_EQ(CFConfigFilePath(), c.wantConfigDir + "/.cf/config.json");
  }
}

TEST(JoinPath, SkipsEmptyElementsAndCleans) {
  struct Case {
    std::string a, b, want;
  };
  // Empty elements are dropped before cleaning, so two empty ones give "", while "a" and ".."
  // cancel out to ".". A ".." at the root goes nowhere, but a leading relative one is kept.
  const Case cases[] = {
      {"a", "b", "a/b"},
      {"", "b", "b"},
      {"a", "", "a"},
      {"", "", ""},
      {"/a/", "/b", "/a/b"},
      {"a/./b", "../c", "a/c"},
      {"/..", "x", "/x"},
      {"..", "x", "../x"},
      {"a", "..", "."},
      {"a//b", "c/", "a/b/c"},
      // Names that only look like dot elements, and the root alone.
      {"a.b", ".c", "a.b/.c"},
      {"/", "", "/"},
      {"/.", "", "/"},
      {"x/..y", "z", "x/..y/z"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath({c.a, c.b}), c.want) << c.a << " + " << c.b;
  EXPECT_EQ(JoinPath({"/r", "", "s", "t"}), "/r/s/t");
}

TEST(SkyloftTmpDir, IsCreatedUnderTheConfigDirectory) {
  support::TempDir dir;
  support::ScopedEnv home("SKYLOFT_HOME", dir.path());
  // A fixed mask keeps the 0755 expected below independent of the mask the tests are started with.
  mode_t old = ::umask(022);
  EXPECT_EQ(skyloftTmpDir(), dir.path() + "/.skyloft/tmp");
  EXPECT_EQ(skyloftTmpDir(), dir.path() + "/.skyloft/tmp");  // already there: no harm
  ::umask(old);
  EXPECT_EQ(support::FileMode(dir.path() + "/.skyloft/tmp"), 0755);
}

TEST(SkyloftTmpDir, FailureToCreateIsIgnored) {
  support::TempDir dir;
  // A regular file where a directory is needed makes creation fail even for root, which permission
  // bits would not.
  support::WriteFile(dir.Path("file"), "", 0600);
  support::ScopedEnv home("SKYLOFT_HOME", dir.Path("file"));
  EXPECT_EQ(skyloftTmpDir(), dir.Path("file") + "/.skyloft/tmp");
  EXPECT_FALSE(common::file_helpers::FileExists(dir.Path("file") + "/.skyloft"));
}

}  // namespace
}  // namespace sdk::skyloft::configuration::config_helpers
