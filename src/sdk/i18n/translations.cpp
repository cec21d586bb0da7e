/*
 * Keeps the loaded catalogs as a stack of layers for each locale tag and looks ids up in them.
 * Loading adds either a sorted built-in table or parsed JSON entries; Translate searches from the
 * newest layer down and falls back to the id. A function from TranslationFunc holds only its tag
 * and consults the store at each call, so it also sees catalogs added after it was made.
 */
#include "sdk/i18n/translations.h"

#include "sdk/i18n/i18n.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace sdk::i18n {
namespace {

using Catalog = std::map<std::string, std::string, std::less<>>;
using Table = resources::CatalogTable;

// The catalogs of one tag, in load order: a later one's entries win. Tables
// built into the executable are used in place; parsed catalogs are merged
// into a map on top of them.
using Layers = std::vector<std::variant<Table, Catalog>>;

std::map<std::string, Layers, std::less<>>& Store() {
  static std::map<std::string, Layers, std::less<>> store;
  return store;
}

// Binary search for the first entry not less than id, within the half-open range lo to hi. It
// relies on the table being sorted by the same byte order as string_view comparison; an empty
// table finds nothing.
std::optional<std::string_view> Find(const Table& table, std::string_view id) {
  size_t lo = 0, hi = table.count;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (table.Id(mid) < id) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < table.count && table.Id(lo) == id) return table.Translation(lo);
  return std::nullopt;
}

std::optional<std::string_view> Find(const Catalog& catalog, std::string_view id) {
  auto it = catalog.find(id);
  if (it != catalog.end()) return it->second;
  return std::nullopt;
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
  // With exceptions switched off, malformed JSON comes back as a discarded value and is reported
  // as an error like any other.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) return common::NewError("catalog is not a JSON array");
  // Entries are gathered here first, so an error halfway through leaves the store untouched. When
  // an id occurs twice, the later entry wins.
  Catalog entries;
  for (const nlohmann::json& item : doc) {
    if (!item.is_object()) return common::NewError("catalog entry is not an object");
    auto id = item.find("id");
    auto translation = item.find("translation");
    if (id == item.end() || !id->is_string()) return common::NewError("catalog entry without an id");
    std::string text;
    // A missing or non-text translation is stored as empty text. It still hides an older layer's
    // entry, and Translate then gives the id.
    if (translation != item.end() && translation->is_string()) text = translation->get<std::string>();
    entries[id->get<std::string>()] = std::move(text);
  }
  Layers& layers = Store()[std::string(tag)];
  // Parsed entries may join the top layer only if that is a map. On top of a table a new map is
  // needed, since a merge into a map below it would let the table win.
  if (layers.empty() || !std::holds_alternative<Catalog>(layers.back())) layers.emplace_back(Catalog());
  Catalog& catalog = std::get<Catalog>(layers.back());
  for (auto& [id, text] : entries) catalog[id] = std::move(text);
  return nullptr;
}

void UseCatalogTable(std::string_view tag, const resources::CatalogTable& table) {
  Layers& layers = Store()[std::string(tag)];
  for (const auto& layer : layers) {
    const Table* used = std::get_if<Table>(&layer);
    // The address of the entries identifies a table; one already present keeps its place in the
    // order.
    if (used != nullptr && used->entries == table.entries) return;
  }
  layers.emplace_back(table);
}

common::Error LoadEmbeddedCatalog(std::string_view tag, const resources::EmbeddedFile& file) {
  if (file.table.entries != nullptr) {
    UseCatalogTable(tag, file.table);
    return nullptr;
  }
  auto bytes = resources::Gunzip(std::string_view(reinterpret_cast<const char*>(file.data), file.size));
  if (!bytes) return bytes.error();
  return LoadCatalog(tag, *bytes);
}

std::string Translate(std::string_view tag, std::string_view id, const common::TemplateArgs& args) {
  auto layers = Store().find(tag);
  if (layers == Store().end()) return std::string(id);
  std::string_view found;
  bool known = false;
  for (auto layer = layers->second.rbegin(); layer != layers->second.rend() && !known; ++layer) {
    // The visit selects the Find overload for the layer's type. The view it yields points into the
    // layer, so the text is copied before returning.
    std::visit(
        [&](const auto& catalog) {
          if (std::optional<std::string_view> text = Find(catalog, id)) {
            found = *text;
            known = true;
          }
        },
        *layer);
  }
  if (!known) return std::string(id);
  std::string text =
      found.find("{{") == std::string_view::npos ? std::string(found) : common::Fill(found, args);
  return text.empty() ? std::string(id) : text;
}

TranslateFunc TranslationFunc(std::string tag) {
  return [tag = std::move(tag)](std::string_view id, const common::TemplateArgs& args) {
    return Translate(tag, id, args);
  };
}

}  // namespace sdk::i18n
