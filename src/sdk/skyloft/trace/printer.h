#pragma once

#include "sdk/common/error.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace sdk::skyloft::trace {

// Where trace output goes. Texts are written as given: a percent sign in
// them is ordinary text.
class Printer {
 public:
  virtual ~Printer() = default;
  // Writes the text, followed by a line feed unless it already ends in one.
  virtual void Print(std::string_view text) = 0;
  // Writes the text followed by a line feed.
  virtual void Println(std::string_view text) = 0;
  // Writes the parts one after the other as one text, followed by a line
  // feed unless the text already ends in one. Lets a caller write a large
  // body between two small texts without joining them first.
  virtual void PrintParts(std::initializer_list<std::string_view> parts);
  // Whether this printer writes anything at all (callers skip building dumps otherwise).
  virtual bool Enabled() const { return true; }
  // Whether this printer writes to a terminal, where a caller shows the data
  // it traces (dumps, server texts) with their control characters in a
  // visible form (Visible) so that they cannot act on the terminal.
  virtual bool Terminal() const { return false; }
};

// A printer whose destination can be closed.
class PrinterCloser : public Printer {
 public:
  virtual common::Error Close() = 0;
};

// A printer that discards everything.
class NullLogger : public Printer {
 public:
  void Print(std::string_view) override {}
  void Println(std::string_view) override {}
  bool Enabled() const override { return false; }
};
using NullPrinter = NullLogger;

// The logger for a trace setting: "" or "false" (any letter case) gives a
// NullLogger, "true" (any letter case) a logger on standard error, anything
// else is a file path for NewFileLogger.
std::shared_ptr<Printer> NewLogger(const std::string& setting);

// A logger appending to the file at path, which is created with permission
// bits 0600 when missing and never truncated; an existing regular file is
// made 0600 too, unless the path reaches it through a descriptor of the
// process (/dev/stderr, /dev/fd/N, /proc/self/fd/N) or it is the file of a
// standard stream. It stays open for the rest of the process. When the file
// cannot be opened (a named pipe without a reader among the reasons), a
// message saying so is written to standard error and the logger writes to
// standard error. When a write fails (the reader of a pipe has gone, the
// disk is full), one warning goes to standard error and the logger writes
// nothing more; the work goes on.
std::shared_ptr<PrinterCloser> NewFileLogger(const std::string& path);

// A logger on standard error. Close does not close standard error.
std::shared_ptr<PrinterCloser> NewStderrLogger();

// The process's trace logger. It discards everything until a command run
// installs the one chosen by the trace setting (during start-up only).
Printer& Logger();
void SetLogger(std::shared_ptr<Printer> logger);

}  // namespace sdk::skyloft::trace
