// The output side of a command: a column table of 10,000 rows and a tree of
// 10,000 nodes drawn as table rows, both written to an in-memory stream.
#include "plugin/ui/tree_table.h"
#include "sdk/skyloft/terminal/table.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

void BM_PrintableTable(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::ostringstream out;
    sdk::skyloft::terminal::PrintableTable table(out, {"NAME", "ID", "KIND", "ACTIVE"});
    for (int i = 0; i < rows; ++i) {
      std::string n = std::to_string(i);
      table.Add({"service-" + n, "a1b2c3d4-" + n, i % 3 ? "service" : "iaas", i % 2 ? "true" : "false"});
    }
    table.Print();
    benchmark::DoNotOptimize(out.str().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrintableTable)->Arg(10000)->Unit(benchmark::kMillisecond);

// A node with a fixed fan-out, built ahead so that only the drawing is timed.
class Node : public plugin::ui::TreeNode {
 public:
  explicit Node(std::string name) : name_(std::move(name)) {}
  std::vector<std::shared_ptr<TreeNode>> Children() override { return children_; }
  std::vector<std::string> Data() override { return {name_, "plan", "global"}; }
  std::vector<std::shared_ptr<TreeNode>> children_;

 private:
  std::string name_;
};

// Services with plans with deployments: 10 x 10 x 99 under each top item.
std::vector<std::shared_ptr<plugin::ui::TreeNode>> Forest(int nodes) {
  std::vector<std::shared_ptr<plugin::ui::TreeNode>> top;
  int made = 0;
  while (made < nodes) {
    auto service = std::make_shared<Node>("service-" + std::to_string(made++));
    for (int p = 0; p < 10 && made < nodes; ++p) {
      auto plan = std::make_shared<Node>("plan-" + std::to_string(made++));
      for (int d = 0; d < 99 && made < nodes; ++d) {
        plan->children_.push_back(std::make_shared<Node>("deployment-" + std::to_string(made++)));
      }
      service->children_.push_back(plan);
    }
    top.push_back(service);
  }
  return top;
}

void BM_TreeTable(benchmark::State& state) {
  auto forest = Forest(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::ostringstream out;
    plugin::ui::TreeTable tree{{}, sdk::skyloft::terminal::NewTable(out, {"NAME", "KIND", "LOCATION"}), &out};
    for (const auto& node : forest) tree.Add(node);
    tree.Print();
    benchmark::DoNotOptimize(out.str().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TreeTable)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
