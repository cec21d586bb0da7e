#include "sdk/skyloft/trace/visible.h"

#include "sdk/common/strings/strings.h"

namespace sdk::skyloft::trace {

std::string Visible(std::string_view text) {
  // A CR LF pair splits no UTF-8 sequence, so each piece between two is
  // made visible on its own.
  std::string out;
  out.reserve(text.size());
  for (size_t from = 0;;) {
    const size_t line_end = text.find("\r\n", from);
    out += common::strings::Printable(text.substr(from, line_end - from));
    if (line_end == std::string_view::npos) return out;
    out += "\r\n";
    from = line_end + 2;
  }
}

}  // namespace sdk::skyloft::trace
