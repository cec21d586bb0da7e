#include "sdk/plugin/plugin.h"

#include "sdk/common/json/host_json.h"
#include "sdk/common/strings/strings.h"
#include "sdk/i18n/i18n.h"
#include "sdk/platform/console.h"
#include "sdk/platform/files.h"


#include <cerrno>
#include <cstring>

namespace sdk::plugin {
namespace {

// The compact form written field by field: the answer is the same for every
// start, and building a document first costs more than writing it.
class MetadataWriter {
 public:
  std::string out;

  void Key(std::string_view key) {
    if (!out.empty() && out.back() != '{' && out.back() != '[') out.push_back(',');
    common::json::AppendQuotedString(out, key);
    out.push_back(':');
  }
  void String(std::string_view key, std::string_view value) {
    Key(key);
    common::json::AppendQuotedString(out, value);
  }
  void Version(std::string_view key, const VersionType& v) {
    Key(key);
    out += "{\"Major\":" + std::to_string(v.Major) + ",\"Minor\":" + std::to_string(v.Minor) +
           ",\"Build\":" + std::to_string(v.Build) + "}";
  }
  // An absent list is null; items are written by item().
  template <typename T, typename F>
  void List(std::string_view key, const std::optional<std::vector<T>>& list, F&& item) {
    Key(key);
    if (!list) {
      out += "null";
      return;
    }
    out.push_back('[');
    for (size_t i = 0; i < list->size(); ++i) {
      if (i > 0) out.push_back(',');
      out.push_back('{');
      item((*list)[i]);
      out.push_back('}');
    }
    out.push_back(']');
  }
};

}  // namespace

std::string VersionType::String() const {
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Build);
}

std::string Namespace::ParentName() const {
  size_t p = Name.rfind(' ');
  return p == std::string::npos ? std::string() : Name.substr(0, p);
}

std::string Command::FullName() const {
  return std::string(common::strings::TrimSpace(Namespace + " " + Name));
}

std::vector<std::string> Command::FullNames() const {
  std::vector<std::string> names{FullName()};
  if (!Alias.empty()) names.push_back(std::string(common::strings::TrimSpace(Namespace + " " + Alias)));
  return names;
}

std::string EncodeMetadata(const PluginMetadata& m) {
  MetadataWriter w;
  w.out.reserve(16 << 10);
  w.out.push_back('{');
  w.String("Name", m.Name);
  w.Version("Version", m.Version);
  w.Version("MinCliVersion", m.MinCliVersion);
  w.List("Namespaces", m.Namespaces, [&](const Namespace& n) {
    w.String("Name", n.Name);
    w.String("Description", n.Description);
  });
  w.List("Commands", m.Commands, [&](const Command& c) {
    w.String("Namespace", c.Namespace);
    w.String("Name", c.Name);
    w.String("Alias", c.Alias);
    w.String("Description", c.Description);
    w.String("Usage", c.Usage);
    w.List("Flags", c.Flags, [&](const Flag& f) {
      w.String("Name", f.Name);
      w.String("Description", f.Description);
      w.Key("HasValue");
      w.out += f.HasValue ? "true" : "false";
    });
  });
  w.out.push_back('}');
  return std::move(w.out);
}

namespace {

// A context stays until the process ends: nothing in it is written when it
// goes, and taking apart the records of the host's files it holds costs
// more than the rest of a short command run (never destroyed, so that the
// exit does not do it either).
std::vector<std::unique_ptr<PluginContext>>& Kept() {
  static auto* kept = new std::vector<std::unique_ptr<PluginContext>>;
  return *kept;
}

// Writes the metadata answer to standard output, in one write unless the
// output takes it in parts. False when it cannot take all of it (a full
// disk, a closed pipe): a host would read a cut document as the answer.
bool WriteAnswer(std::string_view answer) {
  const int err = platform::WriteAll(platform::kStdout, answer);
  if (err == 0) return true;
  const std::string line = std::string("cannot write the metadata answer: ") + std::strerror(err) + "\n";
  platform::WriteAll(platform::kStderr, line);
  return false;
}

int RunWith(Plugin& plugin, const std::vector<std::string>& args, std::optional<OpenedHostConfig> host) {
  if (args.size() == 1 && args[0] == "SendMetadata") {
    const std::string answer = EncodeMetadata(plugin.GetMetadata());
    return WriteAnswer(answer) ? 0 : 1;
  }
  std::string name = plugin.MetadataName();
  PluginContext& context =
      *Kept().emplace_back(host ? GetPluginContext(name, std::move(*host)) : GetPluginContext(name));
  // The framework's texts follow the host's locale during a command run.
  i18n::SetT(i18n::Tfunc({context.Locale()}));
  return plugin.Run(context, args);
}

}  // namespace

int Start(Plugin& plugin, const std::vector<std::string>& args) { return Run(plugin, args); }

int Start(Plugin& plugin, const std::vector<std::string>& args, OpenedHostConfig host) {
  return RunWith(plugin, args, std::move(host));
}

int Run(Plugin& plugin, const std::vector<std::string>& args) { return RunWith(plugin, args, std::nullopt); }

}  // namespace sdk::plugin
