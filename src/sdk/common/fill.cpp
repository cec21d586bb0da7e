/*
 * Fills a message in one pass from left to right: Fill finds each "{{" and MatchPlaceholder
 * decides whether a placeholder starts there. Values go straight to the output and are not scanned
 * again, so an argument that itself holds "{{.X}}" appears literally.
 */
#include "sdk/common/fill.h"

namespace sdk::common {
namespace {

bool IsNameChar(char c) {
  // Bytes from 0x80 up belong to UTF-8 sequences, so names may hold non-ASCII letters; the cast
  // matters where char is signed.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Parses "{{ .Name }}" at the start of text; returns its length and the name.
size_t MatchPlaceholder(std::string_view text, std::string_view& name) {
  // The caller has already found the "{{". For "{{ .A }}" the name is "A" and the result 8; 0
  // means no placeholder.
  size_t i = 2;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size() || text[i] != '.') return 0;
  size_t start = ++i;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  if (i == start) return 0;
  name = text.substr(start, i - start);
  while (i < text.size() && text[i] == ' ') ++i;
  if (text.substr(i, 2) != "}}") return 0;
  return i + 2;
}

}  // namespace

std::string Fill(std::string_view tmpl, const TemplateArgs& args) {
  size_t open = tmpl.find("{{");
  if (open == std::string_view::npos) return std::string(tmpl);
  std::string out;
  out.reserve(tmpl.size() + 16);
  size_t pos = 0;
  while (open != std::string_view::npos) {
    out.append(tmpl.substr(pos, open - pos));
    std::string_view name;
    size_t len = MatchPlaceholder(tmpl.substr(open), name);
    if (len == 0) {
      out.append("{{");
      pos = open + 2;
    } else {
      auto it = args.find(name);
      out.append(it == args.end() ? std::string_view("<no value>") : std::string_view(it->second));
      pos = open + len;
    }
    open = tmpl.find("{{", pos);
  }
  out.append(tmpl.substr(pos));
  return out;
}

}  // namespace sdk::common
