#pragma once

#include "sdk/common/error.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::resources {

// One message of a catalog decoded at build time.
struct CatalogEntry {
  std::string_view id;
  std::string_view translation;
};

// One gzip-compressed file compiled into the executable. A catalog also
// carries its messages as a table sorted by id (unique ids, the last of
// duplicates kept), so that loading it parses nothing.
struct EmbeddedFile {
  const char* name;
  const unsigned char* data;
  std::size_t size;
  const CatalogEntry* entries = nullptr;
  std::size_t entry_count = 0;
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
