/*
 * Turns verification results into translated, coloured text for the terminal. The first three
 * functions each fill one message with a service name, violationText picks its sentence by the
 * rule broken, and printService lays a service out as a key/value table. The children are first
 * rendered as a tree into a string of their own, through the node adapter, and that string then
 * becomes one cell of the outer table. Nothing is written to the terminal here: each function
 * returns its text to the caller. Catalog texts pass through shown, shownName or shownCells on the
 * way.
 */
#include "plugin/commands/service_metadata_verify_print.h"

#include "plugin/commands/shown.h"
#include "plugin/i18n/t.h"
#include "plugin/ui/tree_table.h"
#include "sdk/skyloft/terminal/color.h"
#include "sdk/skyloft/terminal/table.h"

#include <memory>
#include <sstream>
#include <vector>

namespace plugin::commands {

using i18n::T;
using models::Entry;
using sdk::skyloft::terminal::HeaderColor;

namespace {

// One entry of the children tree: name, kind, the last ":" part of the ID
// and the rc_compatible flag.
class node : public ui::TreeNode {
 public:
  // Keeps a reference, not a copy, so the entry must outlive the node. In printService the nodes
  // point into service.Children, which stays alive while the tree is printed.
  explicit node(const Entry& entry) : entry_(entry) {}

  // Wraps the direct children alone; deeper levels are wrapped when Children is called on those
  // nodes in turn.
  std::vector<std::shared_ptr<ui::TreeNode>> Children() override {
    std::vector<std::shared_ptr<ui::TreeNode>> out;
    out.reserve(entry_.Children.size());
    for (const Entry& child : entry_.Children) out.push_back(std::make_shared<node>(child));
    return out;
  }

  std::vector<std::string> Data() override {
    // "crn:v1:abc" gives "abc", an ID without a colon is shown whole, and one ending in a colon
    // gives an empty cell.
    const size_t colon = entry_.ID.rfind(':');
    return shownCells({entry_.Name, entry_.Kind,
                       colon == std::string::npos ? entry_.ID : entry_.ID.substr(colon + 1),
                       entry_.Metadata.RCCompatible ? "true" : "false"});
  }

 private:
  const Entry& entry_;
};

}  // namespace

std::string verifyingText(std::string_view name) {
  return T("Verifying service {{.Name}}...", {{"Name", shownName(name)}});
}

std::string passedText(std::string_view name) {
  return T("Verification passed for service {{.Name}}", {{"Name", shownName(name)}});
}

std::string hybridText(std::string_view name) {
  return T("Service {{.Name}} is hybrid.", {{"Name", shownName(name)}});
}

std::string violationText(const Violation& violation) {
  switch (violation.Broken) {
    case Violation::Rule::InconsistentWithParent:
      return T("Inconsistent 'rc_compatible' properties found between {{.Type}} {{.Name}} and its parent.",
               {{"Type", HeaderColor(shown(violation.Type))}, {"Name", shownName(violation.Name)}});
    case Violation::Rule::MixedLocation:
      return T(
          "Inconsistent broker types found in location {{.Name}}. For same location, only one "
          "type of service "
          "broker is allowed.",
          {{"Name", shownName(violation.Name)}});
  }
  // Reached when Broken holds none of the enumerators; the text is then empty.
  return {};
}

std::string printService(const Entry& service, std::string_view language) {
  auto yesNo = [](bool b) { return std::string(b ? "true" : "false"); };
  std::string description;
  // A language the entry has no texts for leaves the description empty, and its row is still
  // added.
  if (auto it = service.OverviewUI.find(std::string(language)); it != service.OverviewUI.end()) {
    description = it->second.Description;
  }
  std::string tags;
  for (size_t i = 0; i < service.Tags.size(); ++i) tags += (i ? ", " : "") + service.Tags[i];

  std::ostringstream text;
  sdk::skyloft::terminal::PrintableTable table(text, {"", ""});
  table.Add({T("ID"), shown(service.ID)});
  table.Add({T("Name"), shown(service.Name)});
  table.Add({T("Kind"), shown(service.Kind)});
  table.Add({T("Provider"), shown(service.Provider.Name)});
  table.Add({T("Tags"), shown(tags)});
  table.Add({T("Description"), shown(description)});
  table.Add({T("Active"), yesNo(service.Metadata.Service.Active)});
  table.Add({T("Bindable"), yesNo(service.Metadata.Service.Bindable)});
  table.Add({T("RC Compatible"), yesNo(service.Metadata.RCCompatible)});
  table.Add({T("RC Provisionable"), yesNo(service.Metadata.Service.Provisionable)});

  if (service.Children.empty()) {
    table.Add({T("Children"), T("No children found")});
  } else {
    // The tree and its table both write to treeText, so the whole tree can be taken as one string
    // once Print has run.
    std::ostringstream treeText;
    ui::TreeTable tree;
    tree.t = std::make_shared<sdk::skyloft::terminal::PrintableTable>(
        treeText, std::vector<std::string>{T("Name"), T("Kind"), T("ID"), T("RC Compatible")});
    tree.w = &treeText;
    for (const Entry& child : service.Children) tree.Add(std::make_shared<node>(child));
    tree.Print();
    std::string children = treeText.str();
    // Drops one final line break, so "a\nb\n" becomes "a\nb" and the cell does not end in a blank
    // line.
    if (!children.empty() && children.back() == '\n') children.pop_back();
    // Added without shown: node::Data has already treated the cells, and the line breaks between
    // the rows have to survive.
    table.Add({T("Children"), children});
  }
  table.Print();
  return text.str();
}

}  // namespace plugin::commands
