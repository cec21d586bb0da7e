/*
 * Checks the file helpers against real files, links, pipes and devices in a temporary directory.
 * Errors are compared as whole texts of the form operation, path and reason, so a change in
 * wording counts as a failure. Tests that touch process-wide state or a blocking pipe arrange
 * their own cleanup or second thread.
 */
#include "sdk/common/file_helpers/file_helpers.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace sdk::common::file_helpers {
namespace {

TEST(FileExists, Cases) {
  support::TempDir dir;
  // Mode 0000 gives no read permission, so existence has to be answered without reading the file.
  support::WriteFile(dir.Path("file"), "x", 0000);
  ASSERT_EQ(::symlink("nowhere", dir.Path("dangling").c_str()), 0);
  ASSERT_EQ(::symlink("file", dir.Path("link").c_str()), 0);
  struct Case {
    std::string path;
    bool want;
  };
  // Links are followed, so the dangling one counts as missing. A path that runs through a plain
  // file, such as "file/x", gives false as well.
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
  // The explicit length of 4 keeps the NUL inside the string; built from the bare literal, it
  // would end after the "a".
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

TEST(ReadFileOrStream, FilesPipesAndDevices) {
  support::TempDir dir;
  support::WriteFile(dir.Path("file"), "{\"a\":1}");
  EXPECT_EQ(ReadFileOrStream(dir.Path("file")).value_or("<error>"), "{\"a\":1}");

  // An anonymous pipe whose writer has finished, as /dev/stdin after "echo ... |".
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Five bytes fit into the pipe's buffer, so the write returns without a reader. Closing the
  // write end afterwards gives the reader its end of file; without it the read below would wait
  // forever.
  ASSERT_EQ(::write(fds[1], "piped", 5), 5);
  ::close(fds[1]);
  EXPECT_EQ(ReadFileOrStream("/dev/fd/" + std::to_string(fds[0])).value_or("<error>"), "piped");
  ::close(fds[0]);

  // A named pipe whose writer comes later.
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO blocks until the other end is opened too, so the writer needs a thread of its
  // own.
  std::thread writer([&] { support::WriteFile(fifo, "from a fifo"); });
  EXPECT_EQ(ReadFileOrStream(fifo).value_or("<error>"), "from a fifo");
  writer.join();

  EXPECT_EQ(ReadFileOrStream("/dev/null").value_or("<error>"), "");

  Result<std::string> got = ReadFileOrStream(dir.path());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error()->Error(), "read " + dir.path() + ": is a directory");
  // A stream without end stops at the limit.
  got = ReadFileOrStream("/dev/zero");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error()->Error(), "read /dev/zero: file is larger than 64 MB");
  EXPECT_TRUE(IsRefused(got.error()));
}

TEST(MkdirAll, CreatesMissingParentsWithTheGivenBits) {
  support::TempDir dir;
  // The umask belongs to the whole process, so it is fixed here and put back after the calls. With
  // 022 the requested 0750 loses no bits, and the modes can be compared directly.
  mode_t old = ::umask(022);
  EXPECT_EQ(MkdirAll(dir.Path("a//b/c/"), 0750), nullptr);
  EXPECT_EQ(MkdirAll(dir.Path("a/b/c"), 0700), nullptr);  // existing: no error, bits unchanged
  ::umask(old);
  EXPECT_EQ(support::FileMode(dir.Path("a")), 0750);
  EXPECT_EQ(support::FileMode(dir.Path("a/b/c")), 0750);

  support::WriteFile(dir.Path("plain"), "", 0600);
  Error err = MkdirAll(dir.Path("plain/sub"), 0700);
  ASSERT_NE(err, nullptr);
  // The error names the component that stands in the way, not the full path that was asked for.
  EXPECT_EQ(err->Error(), "mkdir " + dir.Path("plain") + ": not a directory");
}

}  // namespace
}  // namespace sdk::common::file_helpers
