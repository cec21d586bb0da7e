#include "sdk/i18n/translations.h"

#include "sdk/i18n/i18n.h"

#include <nlohmann/json.hpp>

#include <map>

namespace sdk::i18n {
namespace {

using Catalog = std::map<std::string, std::string, std::less<>>;

std::map<std::string, Catalog, std::less<>>& Store() {
  static std::map<std::string, Catalog, std::less<>> store;
  return store;
}

}  // namespace

std::string LocaleTagOfFile(std::string_view file_name) {
  size_t slash = file_name.find_last_of("/\\");
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  constexpr std::string_view kSuffix = ".all.json";
  if (file_name.ends_with(kSuffix)) file_name.remove_suffix(kSuffix.size());
  return normalizeLocale(file_name);
}

common::Error LoadCatalog(std::string_view tag, std::string_view json) {
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) return common::NewError("catalog is not a JSON array");
  Catalog entries;
  for (const nlohmann::json& item : doc) {
    if (!item.is_object()) return common::NewError("catalog entry is not an object");
    auto id = item.find("id");
    auto translation = item.find("translation");
    if (id == item.end() || !id->is_string()) return common::NewError("catalog entry without an id");
    std::string text;
    if (translation != item.end() && translation->is_string()) text = translation->get<std::string>();
    entries[id->get<std::string>()] = std::move(text);
  }
  Catalog& catalog = Store()[std::string(tag)];
  for (auto& [id, text] : entries) catalog[id] = std::move(text);
  return nullptr;
}

std::string Translate(std::string_view tag, std::string_view id, const common::TemplateArgs& args) {
  auto catalog = Store().find(tag);
  if (catalog == Store().end()) return std::string(id);
  auto entry = catalog->second.find(id);
  if (entry == catalog->second.end()) return std::string(id);
  std::string text =
      entry->second.find("{{") == std::string::npos ? entry->second : common::Fill(entry->second, args);
  return text.empty() ? std::string(id) : text;
}

TranslateFunc TranslationFunc(std::string tag) {
  return [tag = std::move(tag)](std::string_view id, const common::TemplateArgs& args) {
    return Translate(tag, id, args);
  };
}

}  // namespace sdk::i18n
