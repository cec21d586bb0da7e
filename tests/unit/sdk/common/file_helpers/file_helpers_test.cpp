#include "sdk/common/file_helpers/file_helpers.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace sdk::common::file_helpers {
namespace {

TEST(FileExists, Cases) {
  support::TempDir dir;
  support::WriteFile(dir.Path("file"), "x", 0000);
  ASSERT_EQ(::symlink("nowhere", dir.Path("dangling").c_str()), 0);
  ASSERT_EQ(::symlink("file", dir.Path("link").c_str()), 0);
  struct Case {
    std::string path;
    bool want;
  };
  const Case cases[] = {
      {dir.Path("file"), true},
      {dir.path(), true},
      {dir.Path("link"), true},
      {dir.Path("missing"), false},
      {dir.Path("dangling"), false},
      {dir.Path("file/x"), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.want) << c.path;
}

TEST(ReadRegularFile, ContentOrThePathError) {
  support::TempDir dir;
  support::WriteFile(dir.Path("file"), std::string("a\0b\n", 4));
  Result<std::string> got = ReadRegularFile(dir.Path("file"));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, std::string("a\0b\n", 4));

  got = ReadRegularFile(dir.Path("missing"));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error()->Error(), "open " + dir.Path("missing") + ": no such file or directory");
  got = ReadRegularFile(dir.path());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error()->Error(), "read " + dir.path() + ": is a directory");
}

TEST(MkdirAll, CreatesMissingParentsWithTheGivenBits) {
  support::TempDir dir;
  mode_t old = ::umask(022);
  EXPECT_EQ(MkdirAll(dir.Path("a//b/c/"), 0750), nullptr);
  EXPECT_EQ(MkdirAll(dir.Path("a/b/c"), 0700), nullptr);  // existing: no error, bits unchanged
  ::umask(old);
  EXPECT_EQ(support::FileMode(dir.Path("a")), 0750);
  EXPECT_EQ(support::FileMode(dir.Path("a/b/c")), 0750);

  support::WriteFile(dir.Path("plain"), "", 0600);
  Error err = MkdirAll(dir.Path("plain/sub"), 0700);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "mkdir " + dir.Path("plain") + ": not a directory");
}

}  // namespace
}  // namespace sdk::common::file_helpers
