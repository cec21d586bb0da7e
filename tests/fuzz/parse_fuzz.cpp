// The JSON readers held to the library, on any bytes:
//  - Parse, ParseStrict and ParseFirst give exactly what the library alone
//    gives (the same value, number kinds included, or the same error text),
//    whether their quick parser took the document or left it to the
//    library, also under a bound of values;
//  - the scan behind ParseKeeping accepts what the library accepts and
//    refuses what it refuses for its syntax;
//  - ParseKeeping gives Parse's value wherever Parse reads the document,
//    keeps as text only what Parse cannot read exactly, fails with Parse's
//    text otherwise, and reads what it writes back to the same.

#include "fuzz_input.h"

#include "sdk/common/json/decode.h"
#include "sdk/common/json/host_json.h"
#include "sdk/common/json/scan.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

namespace {

namespace json = sdk::common::json;

// The same tree: the same values, kept texts compared as texts; with
// `kinds`, numbers also of the same kind (unsigned, signed, real).
bool Same(const nlohmann::json& a, const nlohmann::json& b, bool kinds = true) {
  if (!kinds && a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case nlohmann::json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto i = a.begin(), k = b.begin(); i != a.end(); ++i, ++k) {
        if (i.key() != k.key() || !Same(*i, *k, kinds)) return false;
      }
      return true;
    }
    case nlohmann::json::value_t::array:
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i) {
        if (!Same(a[i], b[i], kinds)) return false;
      }
      return true;
    case nlohmann::json::value_t::number_float: {
      double x = a.get<double>(), y = b.get<double>();
      return std::memcmp(&x, &y, sizeof x) == 0;  // -0.0 and 0.0 apart
    }
    case nlohmann::json::value_t::binary:
      return json::VerbatimText(a) == json::VerbatimText(b) && json::IsVerbatim(a) == json::IsVerbatim(b);
    default:
      return a == b;
  }
}

// The same result: values as Same has them, errors by their texts.
bool SameResult(const sdk::common::Result<nlohmann::json>& a, const sdk::common::Result<nlohmann::json>& b) {
  if (a.has_value() != b.has_value()) return false;
  return a ? Same(*a, *b) : a.error()->Error() == b.error()->Error();
}

void QuickParserAgreesWithTheLibrary(std::string_view text) {
  FUZZ_CHECK(SameResult(json::Parse(text), json::detail::ParseWithLibrary(text, true)));
  FUZZ_CHECK(SameResult(json::ParseStrict(text), json::detail::ParseWithLibrary(text, false)));
  // Under a bound of values that the document may pass: the same value, or
  // the same error at the same value.
  const std::size_t most = text.size() % 17;
  FUZZ_CHECK(SameResult(json::Parse(text, most), json::detail::ParseWithLibrary(text, true, most)));
  FUZZ_CHECK(SameResult(json::ParseStrict(text, most), json::detail::ParseWithLibrary(text, false, most)));
  FUZZ_CHECK(
      SameResult(json::ParseFirst(text), json::detail::ParseWithLibrary(text, true, json::kMaxValues, true)));
  FUZZ_CHECK(
      SameResult(json::ParseFirst(text, most), json::detail::ParseWithLibrary(text, true, most, true)));
}

// Where the text holds nothing that Parse repairs (bytes from 0x80 up,
// escapes), the library's verdict on its syntax is the scan's; a number out
// of range stops the library before it has seen the rest.
void ScanAgreesWithTheLibrary(std::string_view text, const json::Scanned& scan) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\\') return;
  }
  try {
    [[maybe_unused]] auto value = nlohmann::json::parse(text.begin(), text.end());
    FUZZ_CHECK(scan.valid);
  } catch (const nlohmann::json::parse_error&) {
    FUZZ_CHECK(!scan.valid);
  } catch (const nlohmann::json::exception&) {
  }
}

void KeepingAgreesWithParse(std::string_view text, const json::Scanned& scan) {
  auto kept = json::ParseKeeping(text);
  auto plain = json::Parse(text);
  if (!kept) {
    FUZZ_CHECK(!plain && kept.error()->Error() == plain.error()->Error());
    return;
  }
  bool anyKept = false;
  nlohmann::json resolved = *kept;
  if (kept->is_object()) {
    FUZZ_CHECK(scan.valid && scan.object);
    for (auto it = resolved.begin(); it != resolved.end(); ++it) {
      if (!json::IsVerbatim(*it)) continue;
      anyKept = true;
      // Kept only when Parse reads it inexactly or not at all, and then only
      // for its limits, never for its syntax.
      auto read = json::Resolve(*it);
      if (read) {
        *it = *read;
      } else {
        std::string why = read.error()->Error();
        FUZZ_CHECK(why == "invalid JSON: nesting deeper than 512 levels" ||
                   why.find("number overflow parsing") != std::string::npos);
      }
    }
  }
  if (plain) {
    FUZZ_CHECK(Same(resolved, *plain));
  } else {
    // Parse failed on a member beyond its limits: one kept as text, or one
    // that a later member of the same key replaced.
    FUZZ_CHECK(anyKept || std::any_of(scan.members.begin(), scan.members.end(), [](const auto& m) {
                 return m.depth >= json::kMaxDepth || !m.numbersSurvive;
               }));
  }

  // What a key map or the settings write reads back to the same (a real
  // with a whole value is written as an integer).
  auto again = json::ParseKeeping(json::MarshalIndent(*kept));
  FUZZ_CHECK(again && Same(*kept, *again, false));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  QuickParserAgreesWithTheLibrary(text);
  const json::Scanned scan = json::ScanDocument(text);
  ScanAgreesWithTheLibrary(text, scan);
  KeepingAgreesWithParse(text, scan);
  return 0;
}
