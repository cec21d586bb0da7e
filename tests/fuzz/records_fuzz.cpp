// Record decoding from JSON: catalog entries, /v2/services page elements,
// broker parameters and answers, and raw objects. The first byte chooses.
// A raw document reads the text in one pass: it takes what ParseShape takes,
// with the same value, and refuses the rest with ParseShape's error text.

#include "fuzz_input.h"

#include "plugin/api/service_offerings.h"
#include "plugin/models/entry.h"
#include "plugin/models/service_broker.h"
#include "plugin/models/service_broker_params.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/json/raw_object.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      (void)plugin::models::DecodeServiceBrokerParams(text);
      return 0;
    }
    case 1: {
      auto doc = sdk::common::json::RawDocument::Parse(text);
      auto shape = sdk::common::json::ParseShape(text);
      FUZZ_CHECK(doc.has_value() == shape.has_value());
      if (!doc) {
        FUZZ_CHECK(doc.error()->Error() == shape.error()->Error());
      } else {
        FUZZ_CHECK(doc->Value() == *shape && doc->Value().dump() == shape->dump());
      }
      auto raw = sdk::common::json::RawObject::Parse(text);
      if (!raw) return 0;
      raw->SetString("name", "broker");
      const std::string compact = raw->Compact();
      // What it writes reads back the same.
      auto again = sdk::common::json::RawObject::Parse(compact);
      FUZZ_CHECK(again && again->Compact() == compact);
      return 0;
    }
    default:
      break;
  }
  auto value = sdk::common::json::Parse(text);
  if (!value) return 0;
  plugin::models::Entry entry;
  (void)plugin::models::DecodeEntry(*value, entry);
  plugin::api::ServiceOfferingResource offering;
  (void)plugin::api::decodeServiceOfferingResource(*value, offering);
  plugin::models::BSSServiceBroker bss;
  (void)plugin::models::DecodeBSSServiceBroker(*value, bss);
  plugin::models::ConsoleServiceBroker console;
  (void)plugin::models::DecodeConsoleServiceBroker(*value, console);
  plugin::models::WarningResponse warnings;
  (void)plugin::models::DecodeWarningResponse(*value, warnings);
  return 0;
}
