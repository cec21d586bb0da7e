// Secret masking of trace text: never fails, and HasPrivateData says
// exactly when Sanitize changes a text (the trace relies on it to write a
// body unmasked).

#include "fuzz_input.h"

#include "sdk/skyloft/trace/sanitize.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const std::string masked = sdk::skyloft::trace::Sanitize(text);
  if (!sdk::skyloft::trace::HasPrivateData(text)) FUZZ_CHECK(masked == text);
  return 0;
}
