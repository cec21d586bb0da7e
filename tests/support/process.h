#pragma once

#include <map>
#include <string>
#include <vector>

namespace support {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;  // standard output (with standard error unless Separate)
  std::string err;  // standard error, for Output::Separate
};

// One run of a program, the way the host starts the plug-in.
struct Run {
  enum class Output {
    Separate,  // standard output and standard error on two pipes
    Merged,    // both on one pipe, in the order written
    Terminal,  // standard input, output and error on a pseudo-terminal
  };
  std::vector<std::string> args{};           // after the program name
  std::map<std::string, std::string> env{};  // the whole environment
  std::string input{};                       // standard input (typed on a terminal)
  Output output = Output::Separate;
};

// The path of the built offerkeep.
std::string PluginPath();

// A pipe whose two ends the programs this one starts do not inherit.
void MakePipe(int fds[2]);

// Runs the built offerkeep and waits for it to end.
ProcessResult RunPlugin(const Run& run);
// Runs any program (its path first in argv) the same way.
ProcessResult RunProgram(const std::vector<std::string>& argv, const Run& run);

// Whether this program can start itself again (GoogleTest's death tests in
// the "threadsafe" style do). A build for another processor that runs under
// qemu-user, with no binfmt handler to put the new process under the
// emulator too, cannot: the system does not run the program's code.
bool CanStartItselfAgain();

}  // namespace support
