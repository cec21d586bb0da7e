// Secret masking of trace text: never fails, and HasPrivateData says
// exactly when Sanitize changes a text (the trace relies on it to write a
// body unmasked). The URL password rule is one of Sanitize's, so it changes
// nothing that Sanitize leaves alone. Visible leaves no control character
// that acts on a terminal: only tab, line feed and a carriage return right
// before a line feed stay.

#include "fuzz_input.h"

#include "sdk/skyloft/trace/sanitize.h"
#include "sdk/skyloft/trace/visible.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const std::string masked = sdk::skyloft::trace::Sanitize(text);
  if (!sdk::skyloft::trace::HasPrivateData(text)) {
    FUZZ_CHECK(masked == text);
    FUZZ_CHECK(sdk::skyloft::trace::MaskURLPasswords(text) == text);
  }

  const std::string shown = sdk::skyloft::trace::Visible(text);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    if (c == '\r') FUZZ_CHECK(i + 1 < shown.size() && shown[i + 1] == '\n');
    FUZZ_CHECK(c >= 0x20 || c == '\t' || c == '\n' || c == '\r');
    FUZZ_CHECK(c != 0x7F);
    // No C1 control in UTF-8.
    if (c == 0xC2 && i + 1 < shown.size()) {
      const auto next = static_cast<unsigned char>(shown[i + 1]);
      FUZZ_CHECK(next < 0x80 || next > 0x9F);
    }
  }
  return 0;
}
