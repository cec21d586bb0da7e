#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plugin::commands {

// A text from a server, a file or the command line (a name, a cell, a
// warning) as the terminal shows it: control characters in a visible form
// (strings::Printable), so that it cannot retitle the window, clear the
// screen or reach the clipboard. The plug-in's own colours go around it
// afterwards and stay intact.
std::string shown(std::string_view data);

// The same, in EntityNameColor: a name or ID inside a message.
std::string shownName(std::string_view data);

// Every cell shown.
std::vector<std::string> shownCells(std::vector<std::string> cells);

}  // namespace plugin::commands
