/*
 * Checks an output that takes text through Write and through a standard stream, on top of a C file
 * or a std::ostream. Text from both ways in must come out in the order it was given. Failures do
 * not interrupt the caller: they are kept as an errno value that Error returns, and with a file
 * they may show only after a flush.
 */
#include "sdk/common/output/output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

namespace sdk::common::output {
namespace {

std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::getc(file)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

TEST(Output, WritesAndStreamKeepTheirOrder) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    // The output is destroyed before the file is read and closed below, so it must leave the FILE
    // open.
    std::unique_ptr<Output> out = NewFileOutput(file);
    out->Write("one ");
    out->Stream() << "two " << 3 << ' ';
    out->Write("four");
    out->Stream() << '\n' << std::flush;
    out->Write("");
    out->Flush();
    EXPECT_EQ(out->Error(), 0);
  }
  EXPECT_EQ(Contents(file), "one two 3 four\n");
  std::fclose(file);

  std::ostringstream text;
  std::unique_ptr<Output> out = NewStreamOutput(text);
  out->Write("a");
  out->Stream() << "b";
  out->Write("c");
  EXPECT_EQ(text.str(), "abc");
  EXPECT_EQ(out->Error(), 0);
  // A failed stream carries no errno of its own, so the error reads as EIO.
  text.setstate(std::ios::badbit);
  EXPECT_EQ(out->Error(), EIO);
}

#if !defined(_WIN32)
TEST(Output, KeepsTheFirstWriteError) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::unique_ptr<Output> out = NewFileOutput(full);
  out->Write("lost");
  EXPECT_EQ(out->Error(), 0);  // still in the buffer
  out->Flush();
  EXPECT_EQ(out->Error(), ENOSPC);
  // Through the stream as well, and later errors do not replace the first.
  out->Stream() << std::string(100000, 'x') << std::flush;
  EXPECT_EQ(out->Error(), ENOSPC);
  std::fclose(full);
}
#endif

}  // namespace
}  // namespace sdk::common::output
