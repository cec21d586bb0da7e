#pragma once

#include "sdk/common/error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::resources {

// One message of a catalog decoded at build time: the places of its id and
// its translation in the table's text. Offsets rather than pointers leave
// the loader nothing to relocate, so the tables stay in read-only pages
// shared between processes.
struct CatalogEntry {
  std::uint32_t id;
  std::uint32_t id_size;
  std::uint32_t translation;
  std::uint32_t translation_size;
};

// The messages of a catalog, sorted by id (unique ids, the last of
// duplicates kept), over one text holding all their bytes.
struct CatalogTable {
  const char* text = nullptr;
  const CatalogEntry* entries = nullptr;
  std::size_t count = 0;

  std::string_view Id(std::size_t i) const { return {text + entries[i].id, entries[i].id_size}; }
  std::string_view Translation(std::size_t i) const {
    return {text + entries[i].translation, entries[i].translation_size};
  }
};

// One gzip-compressed file compiled into the executable. A catalog also
// carries its messages as a table, so that loading it parses nothing.
struct EmbeddedFile {
  const char* name;
  const unsigned char* data;
  std::size_t size;
  CatalogTable table = {};
};

// The stored file called name (backslashes count as slashes; the match is
// exact), or null.
const EmbeddedFile* FindEmbedded(std::span<const EmbeddedFile> files, std::string_view name);

// The decompressed bytes of the stored file called name (backslashes count
// as slashes; the match is exact). Errors: "Asset <name> not found", and
// "Asset <name> can't read by error: Read \"<stored name>\": <cause>" for
// damaged data.
common::Result<std::string> ReadEmbedded(std::span<const EmbeddedFile> files, std::string_view name);

// The stored names, in table order.
std::vector<std::string> EmbeddedNames(std::span<const EmbeddedFile> files);

// Decompresses a gzip stream; the error text is the decompressor's.
common::Result<std::string> Gunzip(std::string_view packed);

}  // namespace sdk::resources
