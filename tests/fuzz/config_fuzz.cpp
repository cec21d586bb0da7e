// The two configuration file decoders and the key map: any bytes decode or
// fail cleanly, what a decoded record writes decodes again to the same, and
// a record read the quick way is the one read through the parsed document.

#include "fuzz_input.h"

#include "sdk/skyloft/configuration/core_config/cf_config_data.h"
#include "sdk/skyloft/configuration/core_config/key_map.h"
#include "sdk/skyloft/configuration/core_config/sk_config_data.h"

#include <string>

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

std::string Written(sdk::common::Result<std::string> bytes) {
  return bytes ? *bytes : "error: " + sdk::common::ErrorText(bytes.error());
}

template <typename Record>
std::string Observed(Record& record, const sdk::common::Error& err) {
  std::string out = err ? "error: " + err->Error() : "ok";
  out += "\n" + Written(record.Marshal()) + "\n" + std::to_string(record.raw.Empty());
  Record copy = record;
  out += "\n" + Written(record.raw.Marshal());
  copy.raw.SetString("Locale", "fr_FR");
  return out + "\n" + Written(copy.raw.Marshal());
}

template <typename Record>
void SameAsDocument(std::string_view text) {
  Record quick;
  Record document;
  sdk::common::Error quickErr = quick.Unmarshal(text);
  sdk::common::Error documentErr = document.UnmarshalDocument(text);
  FUZZ_CHECK(Observed(quick, quickErr) == Observed(document, documentErr));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  namespace cc = sdk::skyloft::configuration::core_config;
  const std::string_view text = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      RoundTrip<cc::CFConfigData>(text);
      SameAsDocument<cc::CFConfigData>(text);
      break;
    case 1:
      RoundTrip<cc::SKConfigData>(text);
      SameAsDocument<cc::SKConfigData>(text);
      break;
    default:
      RoundTrip<cc::KeyMap>(text);
      break;
  }
  return 0;
}
