#pragma once

// Where text goes: the seam between the code that writes (the command-line
// application, the UI) and a stream or a descriptor. Standard output is
// written through the C library's buffer, not through std::cout: the
// iostreams of the C++ runtime cost more to set up than a short run spends
// on everything else, and only code that formats with << needs a stream.
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string_view>

namespace sdk::common::output {

class Output {
 public:
  virtual ~Output() = default;

  // Appends text. It may wait in a buffer until Flush.
  virtual void Write(std::string_view text) = 0;
  virtual void Flush() = 0;
  // The same output as a stream, made when first asked for. Text written
  // through it and through Write comes out in the order written.
  virtual std::ostream& Stream() = 0;
  // The errno value of the first write that failed (EIO when the cause is
  // unknown); 0 while every write went through.
  virtual int Error() const = 0;
};

// Writes to the given stream, which outlives the result.
std::unique_ptr<Output> NewStreamOutput(std::ostream& out);

// Writes through a C stream with its own buffering (stdout, stderr).
std::unique_ptr<Output> NewFileOutput(std::FILE* file);

// The process's standard output and standard error, one each.
Output& StandardOutput();
Output& StandardError();

}  // namespace sdk::common::output
