#include "sdk/plugin/plugin.h"

#include "sdk/common/json/host_json.h"
#include "sdk/common/strings/strings.h"
#include "sdk/i18n/i18n.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

namespace sdk::plugin {
namespace {

nlohmann::ordered_json VersionJSON(const VersionType& v) {
  return nlohmann::ordered_json{{"Major", v.Major}, {"Minor", v.Minor}, {"Build", v.Build}};
}

template <typename T, typename F>
nlohmann::ordered_json ListJSON(const std::optional<std::vector<T>>& list, F&& item) {
  if (!list) return nullptr;
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const T& e : *list) out.push_back(item(e));
  return out;
}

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
  nlohmann::ordered_json doc;
  doc["Name"] = m.Name;
  doc["Version"] = VersionJSON(m.Version);
  doc["MinCliVersion"] = VersionJSON(m.MinCliVersion);
  doc["Namespaces"] = ListJSON(m.Namespaces, [](const Namespace& n) {
    return nlohmann::ordered_json{{"Name", n.Name}, {"Description", n.Description}};
  });
  doc["Commands"] = ListJSON(m.Commands, [](const Command& c) {
    nlohmann::ordered_json cmd;
    cmd["Namespace"] = c.Namespace;
    cmd["Name"] = c.Name;
    cmd["Alias"] = c.Alias;
    cmd["Description"] = c.Description;
    cmd["Usage"] = c.Usage;
    cmd["Flags"] = ListJSON(c.Flags, [](const Flag& f) {
      return nlohmann::ordered_json{
          {"Name", f.Name}, {"Description", f.Description}, {"HasValue", f.HasValue}};
    });
    return cmd;
  });
  return common::json::Marshal(doc);
}

namespace {

int RunWith(Plugin& plugin, const std::vector<std::string>& args, std::optional<OpenedHostConfig> host) {
  if (args.size() == 1 && args[0] == "SendMetadata") {
    std::string answer = EncodeMetadata(plugin.GetMetadata());
    // One write, as the host reads the answer whole; a short write is not reported.
    [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, answer.data(), answer.size());
    return 0;
  }
  std::string name = plugin.GetMetadata().Name;
  std::unique_ptr<PluginContext> context =
      host ? GetPluginContext(name, std::move(*host)) : GetPluginContext(name);
  // The framework's texts follow the host's locale during a command run.
  i18n::SetT(i18n::Tfunc({context->Locale()}));
  return plugin.Run(*context, args);
}

}  // namespace

int Start(Plugin& plugin, const std::vector<std::string>& args) { return Run(plugin, args); }

int Start(Plugin& plugin, const std::vector<std::string>& args, OpenedHostConfig host) {
  return RunWith(plugin, args, std::move(host));
}

int Run(Plugin& plugin, const std::vector<std::string>& args) { return RunWith(plugin, args, std::nullopt); }

}  // namespace sdk::plugin
