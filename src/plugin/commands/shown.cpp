/*
 * Makes outside text fit for the terminal.
 */
#include "plugin/commands/shown.h"

#include "sdk/common/strings/strings.h"
#include "sdk/skyloft/terminal/color.h"

namespace plugin::commands {

std::string shown(std::string_view data) { return sdk::common::strings::Printable(data); }

// Printable must run first; applied after the colouring, it would turn the colour sequences into
// visible text too.
std::string shownName(std::string_view data) { return sdk::skyloft::terminal::EntityNameColor(shown(data)); }

std::vector<std::string> shownCells(std::vector<std::string> cells) {
  for (std::string& cell : cells) cell = shown(cell);
  return cells;
}

}  // namespace plugin::commands
