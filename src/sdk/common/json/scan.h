#pragma once

#include <string_view>
#include <vector>

namespace sdk::common::json {

// One member of a top-level object: its key and value as written (the key
// with its quotes), how deep the value nests (0 for a scalar, 1 for [] or
// {}), and whether every number in it reads back to the same value when it
// is written again.
struct ScannedMember {
  std::string_view key;
  std::string_view value;
  int depth = 0;
  bool numbersSurvive = true;
};

// The result of ScanDocument.
struct Scanned {
  bool valid = false;                  // the text is one JSON document
  bool object = false;                 // and that document is an object
  std::vector<ScannedMember> members;  // the object's members, in order
};

// Checks the syntax of a JSON document without building it and without a
// depth limit, as Parse reads it: an optional UTF-8 byte order mark first,
// any bytes from 0x80 up inside strings (Parse repairs those that are not
// UTF-8), any \u escape, and a NUL byte after the value ending the text. For an object it also splits the
// members out. The scan keeps its own stack, so no input can exhaust the call stack.
Scanned ScanDocument(std::string_view text);

// Whether a JSON number (valid JSON number syntax) keeps its value through a
// read and a write: integers that fit 64 bits (signed when negative,
// unsigned otherwise) always do; other numbers do when the 64-bit real
// nearest to them is written back, in its shortest form, as the same decimal
// value (0.1 and 1.50 do; 1e400, 1e-400 and 123456789012345678901234 do not).
bool NumberSurvives(std::string_view literal);

// Whether text looks like a JSON document whose writer has not finished:
// nothing but white space yet, or text that stops inside a string or with
// an object or array still open. Nothing else of its syntax is checked.
bool LooksUnfinished(std::string_view text);

}  // namespace sdk::common::json
