// The two configuration file decoders and the key map: any bytes decode or
// fail cleanly, and what a decoded record writes decodes again to the same.

#include "fuzz_input.h"

#include "sdk/skyloft/configuration/core_config/cf_config_data.h"
#include "sdk/skyloft/configuration/core_config/key_map.h"
#include "sdk/skyloft/configuration/core_config/sk_config_data.h"

namespace {

template <typename Record>
void RoundTrip(std::string_view text) {
  Record record;
  if (record.Unmarshal(text)) return;
  auto written = record.Marshal();
  if (!written) return;
  Record again;
  FUZZ_CHECK(!again.Unmarshal(*written));
  auto rewritten = again.Marshal();
  FUZZ_CHECK(rewritten && *rewritten == *written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  namespace cc = sdk::skyloft::configuration::core_config;
  const std::string_view text = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      RoundTrip<cc::CFConfigData>(text);
      break;
    case 1:
      RoundTrip<cc::SKConfigData>(text);
      break;
    default:
      RoundTrip<cc::KeyMap>(text);
      break;
  }
  return 0;
}
