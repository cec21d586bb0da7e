#pragma once

#include "sdk/skyloft/terminal/table.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace plugin::ui {

// One item of a tree drawn as table rows.
class TreeNode {
 public:
  virtual ~TreeNode() = default;
  // The children in display order (empty for a leaf).
  virtual std::vector<std::shared_ptr<TreeNode>> Children() = 0;
  // The item's cells (at least one); the first one gets the branch marks.
  virtual std::vector<std::string> Data() = 0;
};

// Draws items as rows of t, the first cell of each indented with branch
// marks: "|__" before every child, and for each ancestor below the top
// "|  ", or three spaces when that ancestor is the last child of its parent.
// Built directly: a table with the wanted headers, its writer, no nodes.
struct TreeTable {
  std::vector<std::shared_ptr<TreeNode>> nodes;
  std::shared_ptr<sdk::skyloft::terminal::Table> t;
  std::ostream* w = nullptr;

  // Appends a top-level item.
  void Add(std::shared_ptr<TreeNode> node);
  // Adds a row per item, depth first, then prints t. Meant to be called once.
  void Print();
};

}  // namespace plugin::ui
