// The command-line parser over any argument list (arguments split at NUL).

#include "fuzz_input.h"

#include "sdk/common/cli/app.h"

#include <sstream>

// Feeds one argument list first to ParseCommandArgs alone and then to a whole App with a single
// command, so parsing is tried both directly and behind command dispatch. The same text finally
// goes through AlignColumns.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using sdk::common::cli::Flag;
  // Split returns at least one piece, so empty input becomes one empty argument, not an empty
  // list.
  const std::vector<std::string> args = fuzz::Split(fuzz::Text(data, size));
  const std::vector<Flag> flags = {
      {"f", "force", false}, {"service", "a service", true}, {"global", "", false}};
  auto parsed = sdk::common::cli::ParseCommandArgs(flags, args);
  // Only declared options come back; a refusal names its problem.
  if (parsed) {
    for (const auto& [name, value] : parsed->values)
      FUZZ_CHECK(name == "f" || name == "service" || name == "global");
  } else {
    FUZZ_CHECK(!sdk::common::ErrorText(parsed.error()).empty());
  }

  std::ostringstream out, err;
  sdk::common::cli::App app("sk", "1.0", out, err);
  app.Add({"cmd", "a command", "sk cmd [--service NAME]", flags,
           [](const sdk::common::cli::Context& c) { return static_cast<int>(c.Args().size() % 2); }});
  // The program name comes first, as in a real argv; the fuzzed arguments follow it.
  std::vector<std::string> argv = {"sk"};
  argv.insert(argv.end(), args.begin(), args.end());
  app.Run(argv);
  (void)sdk::common::cli::AlignColumns(fuzz::Text(data, size));
  return 0;
}
