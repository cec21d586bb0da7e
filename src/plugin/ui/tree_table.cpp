#include "plugin/ui/tree_table.h"

namespace plugin::ui {
namespace {

// prefix holds one element per ancestor below the top: "|" while that
// ancestor has siblings to come, " " once it is the last one. It is taken by
// value so that a change for one item never reaches its siblings.
void printNode(sdk::skyloft::terminal::Table& t, TreeNode& node, std::vector<std::string> prefix, bool last) {
  std::string mark;
  for (size_t i = 0; i < prefix.size(); ++i) {
    mark.append(prefix[i]);
    mark.append(i + 1 == prefix.size() ? "__" : "  ");
  }
  std::vector<std::string> data = node.Data();
  if (!data.empty()) data[0].insert(0, mark);
  t.Add(data);

  if (!prefix.empty() && last) prefix.back() = " ";
  prefix.push_back("|");
  std::vector<std::shared_ptr<TreeNode>> children = node.Children();
  for (size_t j = 0; j < children.size(); ++j) printNode(t, *children[j], prefix, j + 1 == children.size());
}

}  // namespace

void TreeTable::Add(std::shared_ptr<TreeNode> node) { nodes.push_back(std::move(node)); }

void TreeTable::Print() {
  for (size_t i = 0; i < nodes.size(); ++i) printNode(*t, *nodes[i], {}, i + 1 == nodes.size());
  t->Print();
}

}  // namespace plugin::ui
