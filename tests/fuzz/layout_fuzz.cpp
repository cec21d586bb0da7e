// Table and tree layout over cells of any bytes (cells split at NUL, rows
// at 0x01).

#include "fuzz_input.h"

#include "plugin/ui/tree_table.h"
#include "sdk/skyloft/terminal/table.h"

#include <sstream>

namespace {

class Node : public plugin::ui::TreeNode {
 public:
  explicit Node(std::vector<std::string> cells) : cells_(std::move(cells)) {}
  std::vector<std::shared_ptr<plugin::ui::TreeNode>> Children() override { return children_; }
  std::vector<std::string> Data() override { return cells_; }
  std::vector<std::shared_ptr<plugin::ui::TreeNode>> children_;

 private:
  std::vector<std::string> cells_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> rows = fuzz::Split(fuzz::Text(data, size), '\x01');
  std::ostringstream out;
  auto table = sdk::skyloft::terminal::NewTable(out, fuzz::Split(rows[0]));
  for (size_t i = 1; i < rows.size(); ++i) {
    table->Add(fuzz::Split(rows[i]));
    if (i % 3 == 0) table->Print();
  }
  table->Print();

  std::ostringstream tree_out;
  plugin::ui::TreeTable tree{{}, sdk::skyloft::terminal::NewTable(tree_out, {"NAME", "KIND"}), &tree_out};
  std::shared_ptr<Node> parent;
  for (size_t i = 0; i < rows.size(); ++i) {
    auto node = std::make_shared<Node>(fuzz::Split(rows[i]));
    // Each row hangs under the one before it or starts a new top item.
    if (parent && !rows[i].empty() && rows[i][0] % 2) {
      parent->children_.push_back(node);
    } else {
      tree.Add(node);
    }
    parent = node;
  }
  tree.Print();
  return 0;
}
