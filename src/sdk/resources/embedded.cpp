/*
 * Looks up gzip-compressed files in a caller's table and unpacks them into memory. ReadEmbedded
 * passes the name to FindEmbedded, hands the entry's bytes to Gunzip and wraps a decompression
 * error with both the requested and the stored name. Nothing is cached, so each read decompresses
 * again.
 */
#include "sdk/resources/embedded.h"

#include <zlib.h>

namespace sdk::resources {

common::Result<std::string> Gunzip(std::string_view packed) {
  z_stream zs{};
  // 15 window bits + 16: gzip wrapper only.
  if (inflateInit2(&zs, 15 + 16) != Z_OK) return common::Fail(common::NewError("cannot start decompression"));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof(buf);
    rc = inflate(&zs, Z_NO_FLUSH);
    // Only the bytes produced in this round are appended: 20000 bytes of output arrive as 16384
    // and then 3616.
    out.append(buf, sizeof(buf) - zs.avail_out);
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
  }
  // The text is copied while the stream is still open, because inflateEnd follows.
  std::string message = zs.msg ? zs.msg : "";
  inflateEnd(&zs);
  if (rc == Z_STREAM_END) return out;
  // Input that runs out before the end of the gzip stream, empty input included, ends here.
  if (rc == Z_BUF_ERROR || rc == Z_OK) return common::Fail(common::NewError("unexpected EOF"));
  return common::Fail(common::NewError(message.empty() ? "invalid compressed data" : message));
}

const EmbeddedFile* FindEmbedded(std::span<const EmbeddedFile> files, std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c == '\\') c = '/';
  }
  for (const EmbeddedFile& f : files) {
    // Entries without data are skipped, as in EmbeddedNames, so lookup and listing agree.
    if (f.data != nullptr && key == f.name) return &f;
  }
  return nullptr;
}

common::Result<std::string> ReadEmbedded(std::span<const EmbeddedFile> files, std::string_view name) {
  const EmbeddedFile* f = FindEmbedded(files, name);
  if (f == nullptr) return common::Fail(common::NewError("Asset " + std::string(name) + " not found"));
  auto bytes = Gunzip(std::string_view(reinterpret_cast<const char*>(f->data), f->size));
  if (!bytes) {
    return common::Fail(common::NewError("Asset " + std::string(name) + " can't read by error: Read \"" +
                                         f->name + "\": " + bytes.error()->Error()));
  }
  return bytes;
}

std::vector<std::string> EmbeddedNames(std::span<const EmbeddedFile> files) {
  std::vector<std::string> names;
  for (const EmbeddedFile& f : files) {
    if (f.data != nullptr) names.emplace_back(f.name);
  }
  return names;
}

}  // namespace sdk::resources
