#pragma once

#include "sdk/common/error.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::resources {

// One gzip-compressed file compiled into the executable.
struct EmbeddedFile {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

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
