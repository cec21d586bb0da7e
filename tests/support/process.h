#pragma once

#include "support/temp_dir.h"

#include <map>
#include <string>
#include <vector>

namespace support {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// Runs a program with the given arguments (argv[0] is the program path) and
// environment (replacing the whole environment), feeding `input` on standard
// input, and collects both output streams.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         const std::string& input = "");

}  // namespace support
