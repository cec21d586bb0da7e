/*
 * Checks the exact text a TreeTable prints for nested nodes. Each test adds root nodes, calls
 * Print once and compares the whole output, including the three blanks that follow every cell. The
 * branch marks belong to the first cell, so they count towards the width of the first column.
 */
#include "plugin/ui/tree_table.h"

#include "sdk/skyloft/terminal/color.h"
#include "support/scoped_colors.h"

#include <gtest/gtest.h>

#include <sstream>

namespace plugin::ui {
namespace {

class Item : public TreeNode {
 public:
  Item(std::string name, std::string kind, std::vector<std::shared_ptr<TreeNode>> children = {})
      : name_(std::move(name)), kind_(std::move(kind)), children_(std::move(children)) {}
  std::vector<std::shared_ptr<TreeNode>> Children() override { return children_; }
  std::vector<std::string> Data() override { return {name_, kind_}; }

 private:
  std::string name_, kind_;
  std::vector<std::shared_ptr<TreeNode>> children_;
};

// Children are passed to their parent's constructor, so a whole tree reads as one nested
// expression.
std::shared_ptr<TreeNode> N(std::string name, std::string kind,
                            std::vector<std::shared_ptr<TreeNode>> children = {}) {
  return std::make_shared<Item>(std::move(name), std::move(kind), std::move(children));
}

class TreeTableTest : public ::testing::Test {
 protected:
  TreeTable Tree() { return TreeTable{{}, sdk::skyloft::terminal::NewTable(out_, {"Name", "Kind"}), &out_}; }

  // Keeps colours off while the fixture lives, so the expected texts contain no escape sequences
  // unless a test turns colours on itself.
  support::ScopedColors colors_{false};
  std::ostringstream out_;
};

TEST_F(TreeTableTest, MarksFollowTheAncestors) {
  TreeTable tree = Tree();
  tree.Add(N("A", "plan", {N("d1", "deployment"), N("d2", "deployment")}));
  tree.Add(N("B", "plan", {N("d3", "deployment", {N("x", "deployment")})}));
  tree.Print();
  // The widest first cell, "   |__x", has 7 characters, and 3 blanks make the column 10 wide.
  // Since d3 is the last child of B, the level above x is drawn as blanks instead of "|  ".
  EXPECT_EQ(out_.str(),
            "Name      Kind   \n"
            "A         plan   \n"
            "|__d1     deployment   \n"
            "|__d2     deployment   \n"
            "B         plan   \n"
            "|__d3     deployment   \n"
            "   |__x   deployment   \n");
}

TEST_F(TreeTableTest, DeepItemsAndSiblingsDoNotShareTheLastChildChange) {
  TreeTable tree = Tree();
  tree.Add(N("S", "service",
             {N("p1", "plan", {N("q1", "favor", {N("z", "deployment")})}),
              N("p2", "plan", {N("q2", "favor"), N("q3", "favor", {N("y", "deployment")})})}));
  tree.Print();
  // Each level of indent depends on its own ancestor. For z, p1 has a later sibling and gives "|
  // ", while q1 is a last child and gives three blanks, hence "|     |__z". Below p2, itself a
  // last child, the bar is gone, and that must not alter the lines already drawn under p1.
  EXPECT_EQ(out_.str(),
            "Name         Kind   \n"
            "S            service   \n"
            "|__p1        plan   \n"
            "|  |__q1     favor   \n"
            "|     |__z   deployment   \n"
            "|__p2        plan   \n"
            "   |__q2     favor   \n"
            "   |__q3     favor   \n"
            "      |__y   deployment   \n");
}

TEST_F(TreeTableTest, EmptyTreePrintsTheHeaderOnly) {
  TreeTable tree = Tree();
  tree.Print();
  EXPECT_EQ(out_.str(), "Name   Kind   \n");
}

TEST_F(TreeTableTest, ColouredFirstCellsAreMeasuredWithoutColour) {
  std::ostringstream plain;
  {
    // The reference table is printed while colours are still off, so its widths come from the bare
    // text.
    TreeTable tree{{}, sdk::skyloft::terminal::NewTable(plain, {"Name", "Kind"}), &plain};
    tree.Add(N("top", "service", {N("child", "plan")}));
    tree.Print();
  }
  support::ScopedColors on(true);
  TreeTable tree = Tree();
  tree.Add(N(sdk::skyloft::terminal::EntityNameColor("top"), "service",
             {N(sdk::skyloft::terminal::EntityNameColor("child"), "plan")}));
  tree.Print();
  // If escape sequences counted as width, the padding would still differ after the colours are
  // stripped.
  EXPECT_EQ(sdk::skyloft::terminal::Decolorize(out_.str()), plain.str());
  EXPECT_EQ(plain.str(), "Name       Kind   \ntop        service   \n|__child   plan   \n");
}

}  // namespace
}  // namespace plugin::ui
