// sk plugin install, sk help and the start of a plug-in command: the host's
// side of the plug-in protocol.

#include "sk.h"

#include "sdk/skyloft/configuration/config_helpers/config_helpers.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <spawn.h>

// POSIX leaves this declaration to the program. AskMetadata passes it on, so the plug-in inherits
// the host's environment.
extern char** environ;

namespace sk {

namespace fs = std::filesystem;
namespace helpers = sdk::skyloft::configuration::config_helpers;
using nlohmann::json;

namespace {

// What the host records of its plug-ins: name to location and metadata.
std::string RegistryPath() { return helpers::JoinPath({helpers::PluginRepoDir(), "config.json"}); }

// The result is an object with an object under "Plugins", whatever the file holds, so callers can
// index it without checks. A missing file, broken JSON or a wrong shape counts as no plug-ins.
// With exceptions switched off, a failed parse gives a discarded value, which the is_object test
// catches.
json LoadRegistry() {
  std::ifstream in(RegistryPath());
  json registry = in ? json::parse(in, nullptr, false) : json::object();
  if (!registry.is_object()) registry = json::object();
  if (!registry.contains("Plugins") || !registry["Plugins"].is_object()) registry["Plugins"] = json::object();
  return registry;
}

// Opening the stream empties the file, so the registry passed in must be complete: Install loads
// it, sets one entry and writes everything back.
bool SaveRegistry(const json& registry) {
  std::ofstream out(RegistryPath());
  out << registry.dump(2);
  return static_cast<bool>(out);
}

// Runs the program with the single argument SendMetadata and gives what it
// printed, or an error text.
std::expected<std::string, std::string> AskMetadata(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return std::unexpected("cannot create a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output goes into the pipe; whatever the plug-in writes to standard error still
  // reaches the user's terminal.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string program = path;
  char arg[] = "SendMetadata";
  char* argv[] = {program.data(), arg, nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so the message below is built from rc and not
  // from errno.
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The host must give up its own write end before reading: while any writer is open, read never
  // reports the end of the data and the loop would hang.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return std::unexpected("cannot start " + path + ": " + std::strerror(rc));
  }
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained. The other way round, a plug-in that prints more than
  // the pipe can hold would block on its write while the host blocks here.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::unexpected(path + " ended with status " + std::to_string(WEXITSTATUS(status)) +
                           " on the metadata request");
  }
  return out;
}

// Parts that are absent count as 0, so {"Major": 1} gives "1.0.0" and an empty object gives
// "0.0.0".
std::string VersionText(const json& v) {
  return std::to_string(v.value("Major", 0)) + "." + std::to_string(v.value("Minor", 0)) + "." +
         std::to_string(v.value("Build", 0));
}

// Asks the plug-in for its metadata at the path given, checks the answer, then copies the program
// and registers the copy. The registry is written last, so a failed check or copy leaves no entry
// for a program that was not installed.
int Install(const std::string& path) {
  std::cout << "Installing plugin " << path << "..." << std::endl;
  if (!fs::is_regular_file(path)) return Fail("Plugin file '" + path + "' does not exist.");
  auto answer = AskMetadata(fs::absolute(path).string());
  if (!answer) return Fail(answer.error());
  json metadata = json::parse(*answer, nullptr, false);
  // The name becomes the directory, the file name and the registry key below, so it has to be a
  // non-empty string.
  if (!metadata.is_object() || !metadata.contains("Name") || !metadata["Name"].is_string() ||
      metadata["Name"].get<std::string>().empty()) {
    return Fail(path + " did not answer the metadata request with plug-in metadata.");
  }
  const std::string name = metadata["Name"];
  const json min = metadata.value("MinCliVersion", json::object());
  const int need[3] = {min.value("Major", 0), min.value("Minor", 0), min.value("Build", 0)};
  // Compares the versions part by part, the first difference deciding. With the host at {0, 6, 0},
  // a need of {0, 6, 1} is refused, while {0, 5, 9} passes because 6 is above 5. Metadata without
  // MinCliVersion needs {0, 0, 0}, which is always met.
  if (std::lexicographical_compare(kVersion, kVersion + 3, need, need + 3)) {
    return Fail("Plugin " + name + " needs sk " + VersionText(min) + " or later.");
  }
  const std::string dir = helpers::PluginDir(name);
  const std::string location = helpers::JoinPath({dir, name});
  std::error_code ec;
  fs::create_directories(dir, ec);
  // This call sets ec anew, so the test below sees the outcome of the copy; a directory that could
  // not be created shows up as a failed copy.
  fs::copy_file(path, location, fs::copy_options::overwrite_existing, ec);
  if (ec) return Fail("cannot copy " + path + " to " + location + ": " + ec.message());
  // Replaces the mode of the copied file with 0755, so the installed copy can be executed even if
  // the source file could not.
  fs::permissions(location, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  json registry = LoadRegistry();
  // Assigning by name replaces an earlier entry, so installing a plug-in again updates it and
  // makes no duplicate.
  registry["Plugins"][name] = {{"Location", location}, {"Metadata", metadata}};
  if (!SaveRegistry(registry)) return Fail("cannot write " + RegistryPath());
  std::cout << "OK\nPlugin " << name << " v" << VersionText(metadata.value("Version", json::object()))
            << " successfully installed.\n";
  return 0;
}

// The installed plug-in and its command with the name or alias in the
// namespace; the plug-in alone when name is empty.
struct Found {
  json plugin;
  json command;
};
// Walks the plug-ins in the sorted order of their names, and the first match wins: when two
// plug-ins claim the same namespace and command, the earlier name is used. The result holds
// copies, because the registry read here is gone on return.
std::optional<Found> FindCommand(const std::string& ns, const std::string& name) {
  json registry = LoadRegistry();
  for (const auto& [plugin_name, plugin] : registry["Plugins"].items()) {
    const json commands = plugin["Metadata"].value("Commands", json::array());
    if (!commands.is_array()) continue;
    for (const json& c : commands) {
      if (c.value("Namespace", "") != ns) continue;
      if (name.empty() || c.value("Name", "") == name ||
          (!c.value("Alias", "").empty() && c.value("Alias", "") == name)) {
        return Found{plugin, c};
      }
    }
  }
  return std::nullopt;
}

int HelpNamespace(const std::string& ns) {
  std::optional<Found> found = FindCommand(ns, "");
  if (!found) return Fail("'" + ns + "' is not a registered command. See 'sk help'.");
  const json& metadata = found->plugin["Metadata"];
  std::cout << "NAME:\n   " << ns << " - commands of plug-in " << metadata.value("Name", "") << " "
            << VersionText(metadata.value("Version", json::object())) << "\n\nUSAGE:\n   sk " << ns
            << " COMMAND [ARGUMENTS...] [OPTIONS...]\n\nCOMMANDS:\n";
  // The width is taken over the same commands that are printed below, so the subtraction there
  // cannot go under zero. For "ls" and "create" the width is 6: "ls" is followed by 6 - 2 + 3 = 7
  // spaces and "create" by 3, which lines up the descriptions.
  size_t width = 0;
  const json commands = metadata.value("Commands", json::array());
  for (const json& c : commands) {
    if (c.value("Namespace", "") == ns) width = std::max(width, c.value("Name", "").size());
  }
  for (const json& c : commands) {
    if (c.value("Namespace", "") != ns) continue;
    std::string cname = c.value("Name", "");
    std::cout << "   " << cname << std::string(width - cname.size() + 3, ' ') << c.value("Description", "")
              << "\n";
  }
  std::cout << "\nUse 'sk " << ns << " COMMAND -h' to see the help of one command.\n";
  return 0;
}

}  // namespace

int PluginCommand(const Args& args) {
  if (args.size() == 2 && args[0] == "install") return Install(args[1]);
  // Listing relies on the registry alone and starts no plug-in.
  if (args.size() == 1 && args[0] == "list") {
    json registry = LoadRegistry();
    for (const auto& [name, plugin] : registry["Plugins"].items()) {
      std::cout << name << " " << VersionText(plugin["Metadata"].value("Version", json::object())) << "\n";
    }
    return 0;
  }
  return Fail("Incorrect usage: sk plugin install PATH | sk plugin list");
}

// Replaces the host process with the plug-in through execv, so on success the plug-in's exit
// status is what the caller of sk sees. Without a command it prints the namespace help itself.
int RunNamespace(const std::string& ns, const Args& args) {
  const std::string command = args.empty() ? "" : args[0];
  if (command.empty()) return HelpNamespace(ns);
  static const std::vector<std::string> help = {"help", "h", "-h", "--help", "--version"};
  // These words need not be commands in the metadata. The plug-in is then looked up by namespace
  // alone and receives the word unchanged, so it answers such requests itself.
  const bool framework = std::find(help.begin(), help.end(), command) != help.end();
  std::optional<Found> found = FindCommand(ns, framework ? "" : command);
  if (!found) {
    return Fail("'" + (ns + " " + command) + "' is not a registered command. See 'sk help " + ns + "'.");
  }
  const std::string location = found->plugin.value("Location", "");
  // The host starts the plug-in with the command line after the namespace
  // and tells it the namespace and its own name.
  setenv("SKYLOFT_PLUGIN_NAMESPACE", ns.c_str(), 1);
  setenv("SKYLOFT_CLI", "sk", 1);
  // The program's location takes the place of argv[0] and the namespace is left out: "sk ns cmd x"
  // starts the plug-in with {location, "cmd", "x"}.
  std::vector<std::string> argv_text{location};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only once argv_text is complete, since adding strings later could move them
  // and leave the pointers dangling.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(location.c_str(), argv.data());
  return Fail("cannot start " + location + ": " + std::strerror(errno));
}

int Help(const Args& args) {
  // Only the first argument counts, and a namespace that no plug-in has registered gives the
  // failure status.
  if (!args.empty()) return HelpNamespace(args[0]);
  std::cout << "sk, a stand-in for the Skyloft command-line tool\n\n"
               "USAGE:\n"
               "   sk api [URL] [--skip-ssl-validation]    set or show the API endpoint\n"
               "   sk login -u USER -p PASSWORD [-r REGION] log in (or: sk login --apikey KEY)\n"
               "   sk target [-r REGION]                   show or change the target\n"
               "   sk config --locale L | --color true|false | --trace VALUE\n"
               "   sk plugin install PATH | sk plugin list\n"
               "   sk help NAMESPACE                       list a plug-in namespace's commands\n"
               "   sk NAMESPACE COMMAND [ARGS...]          run a plug-in command\n";
  return 0;
}

}  // namespace sk
