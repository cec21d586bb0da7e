#include "sdk/common/json/decode.h"

#include "sdk/common/json/scan.h"
#include "sdk/common/json/tokenizer.h"
#include "sdk/common/json/utf8.h"
#include "sdk/common/strings/strings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sdk::common::json {
namespace {

// Checks the nesting depth of a document and repairs its strings, so that
// one broken character does not cost the whole document: each byte that is
// not part of valid UTF-8 becomes U+FFFD, and so does each escaped surrogate
// that is not half of a pair. The repaired text goes to `repaired` only when
// something was repaired. With `firstOnly`, the scan ends with the first
// value, as a reader of that one value would. Nothing else of the syntax is
// checked: the library reports that, on the repaired text.
Error Prepare(std::string_view text, std::string& repaired, bool firstOnly) {
  size_t copied = 0;
  bool changed = false;
  auto replace = [&](size_t at, size_t len, std::string_view with) {
    repaired.append(text.substr(copied, at - copied));
    repaired.append(with);
    copied = at + len;
    changed = true;
  };
  // The bytes of one string token, stepped over as the tokenizer steps.
  auto repair = [&](const Token& t) {
    size_t i = t.offset + 1;
    while (i < t.end()) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '\\') {
        int unit = i + 1 < text.size() && text[i + 1] == 'u' ? Hex4(text, i + 2) : -1;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 7 < text.size() && text[i + 6] == '\\' &&
            text[i + 7] == 'u') {
          int low = Hex4(text, i + 8);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            i += 12;
            continue;
          }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
          replace(i, 6, "\\ufffd");
          i += 6;
        } else {
          i += 2;
        }
      } else if (c >= 0x80) {
        size_t n = Utf8SequenceLength(text, i);
        if (n == 0) replace(i, 1, kReplacementChar);
        i += n == 0 ? 1 : n;
      } else {
        ++i;
      }
    }
  };
  // A byte order mark is no value: the first one starts after it, as the
  // library and the Reader read it.
  Tokenizer tokens(text, text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  int depth = 0;
  bool started = false;  // the first value has begun
  for (;;) {
    const size_t before = tokens.offset();
    const Token t = tokens.Next();
    if (t.kind == TokenKind::kEnd) break;
    // A bare number or word at the top ends at a space or a new token.
    if (firstOnly && started && depth == 0 &&
        (t.offset > before || t.kind == TokenKind::kString || t.kind == TokenKind::kBeginArray ||
         t.kind == TokenKind::kBeginObject)) {
      break;
    }
    started = true;
    if (t.kind == TokenKind::kString) {
      if (!t.utf8 || t.surrogates) repair(t);
      if (firstOnly && depth == 0) break;
    } else if (t.kind == TokenKind::kBeginArray || t.kind == TokenKind::kBeginObject) {
      if (++depth > kMaxDepth) {
        return NewError("invalid JSON: nesting deeper than " + std::to_string(kMaxDepth) + " levels");
      }
    } else if ((t.kind == TokenKind::kEndArray || t.kind == TokenKind::kEndObject) && depth > 0) {
      if (--depth == 0 && firstOnly) break;
    }
  }
  if (changed) repaired.append(text.substr(copied));
  return nullptr;
}

// How many more values a document may build; `over` once one more was asked.
struct ValueBudget {
  std::size_t left;
  bool over = false;

  bool take() {
    if (left == 0) {
      over = true;
      return false;
    }
    --left;
    return true;
  }
};

// Builds the value that the library's parser builds, for the documents
// met in practice (configuration files, API answers): objects, arrays,
// strings, integers of up to 18 digits and the three words, at most
// kMaxDepth levels deep. With `repair` it reads strings as the library
// reads them once Prepare has repaired them; without, it refuses what
// Prepare would repair. It gives up (false) on anything else: numbers with
// a fraction or an exponent, deeper nesting, and every syntax error, which
// the library then parses and reports in its own words. The library's lexer
// keeps a copy of every token for its error texts and allocates per
// character read; this parser costs a fraction of that, which counts at
// every start of the plug-in and for every answer of a service.
class QuickParser {
 public:
  // At most `maxValues` values are built; the library counts them the same
  // way (a container when it opens, a scalar once it is read), so the bound
  // is met at the same value whichever parser reads. With `firstOnly`, what
  // follows the first value is not read.
  QuickParser(std::string_view text, std::size_t maxValues, bool repair, bool firstOnly)
      : reader_(text), budget_{maxValues}, repair_(repair), firstOnly_(firstOnly) {}

  bool Document(nlohmann::json& out) {
    using Event = Reader::Event;
    // The containers open, innermost last; `slot` is where the next value goes.
    std::vector<nlohmann::json*> open;
    nlohmann::json* slot = &out;
    bool inArray = false;  // the innermost container is an array
    for (;;) {
      const Event e = reader_.Next();
      switch (e) {
        case Event::kKey: {
          std::string key;
          if (!AppendString(reader_.token(), key, repair_)) return false;
          // A repeated key keeps its last value, as with the library: the
          // value replaces what the member held.
          slot = &open.back()->get_ref<nlohmann::json::object_t&>()[std::move(key)];
          continue;
        }
        case Event::kEndObject:
        case Event::kEndArray:
          open.pop_back();
          if (open.empty()) {
            if (firstOnly_) return true;
          } else {
            inArray = open.back()->is_array();
          }
          continue;
        case Event::kEnd:
          // Prepare also reads past a NUL byte that ends the document.
          return reader_.token().kind == TokenKind::kEnd;
        case Event::kError:
          return false;
        default:
          break;
      }
      if (inArray) slot = &open.back()->get_ref<nlohmann::json::array_t&>().emplace_back();
      if (e == Event::kBeginObject || e == Event::kBeginArray) {
        if (open.size() == static_cast<std::size_t>(kMaxDepth) || !budget_.take()) return false;
        inArray = e == Event::kBeginArray;
        *slot = inArray ? nlohmann::json::array() : nlohmann::json::object();
        open.push_back(slot);
        continue;
      }
      if (!scalar(reader_.token(), *slot)) return false;
      if (open.empty() && firstOnly_) return true;
    }
  }

  // Whether Document gave up at a value beyond the bound.
  bool overLimit() const { return budget_.over; }

 private:
  bool scalar(const Token& t, nlohmann::json& out) {
    switch (t.kind) {
      case TokenKind::kString: {
        std::string text;
        if (!AppendString(t, text, repair_) || !budget_.take()) return false;
        out = std::move(text);
        return true;
      }
      case TokenKind::kTrue:
      case TokenKind::kFalse:
        if (!budget_.take()) return false;
        out = t.kind == TokenKind::kTrue;
        return true;
      case TokenKind::kNull:
        if (!budget_.take()) return false;
        out = nullptr;
        return true;
      default:
        return number(t, out);
    }
  }

  // Integers as the library stores them: unsigned when not negative, signed
  // otherwise ("-0" too).
  bool number(const Token& t, nlohmann::json& out) {
    const bool negative = t.text[0] == '-';
    const std::string_view digits = t.text.substr(negative ? 1 : 0);
    if (!t.integer || digits.size() > 18 || !budget_.take()) return false;
    std::uint64_t v = 0;
    for (char c : digits) v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (negative) {
      out = -static_cast<std::int64_t>(v);
    } else {
      out = v;
    }
    return true;
  }

  Reader reader_;
  ValueBudget budget_;
  bool repair_;
  bool firstOnly_;
};

Error TooManyValues(std::size_t most) {
  return std::make_shared<TooLargeError>("the JSON document holds more than " + std::to_string(most) +
                                         " values, the most one document may hold; giving up");
}

// The library's builder of a value from its parse events, which stops at
// the first value beyond `most`.
class BoundedDomParser {
  using Json = nlohmann::json;

 public:
  BoundedDomParser(Json& out, std::size_t most) : dom_(out, true), budget_{most} {}

  bool overLimit() const { return budget_.over; }

  bool null() { return take() && dom_.null(); }
  bool boolean(bool v) { return take() && dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return take() && dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return take() && dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) {
    return take() && dom_.number_float(v, s);
  }
  bool string(Json::string_t& v) { return take() && dom_.string(v); }
  bool binary(Json::binary_t& v) { return take() && dom_.binary(v); }
  bool start_object(std::size_t n) { return take() && dom_.start_object(n); }
  bool key(Json::string_t& k) { return dom_.key(k); }
  bool end_object() { return dom_.end_object(); }
  bool start_array(std::size_t n) { return take() && dom_.start_array(n); }
  bool end_array() { return dom_.end_array(); }
  template <typename Exception>
  bool parse_error(std::size_t at, const std::string& token, const Exception& ex) {
    return dom_.parse_error(at, token, ex);
  }

 private:
  bool take() { return budget_.take(); }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  ValueBudget budget_;
};

// The library's parse of the whole text (`strict`) or of its first value,
// within the bound.
Result<nlohmann::json> LibraryParse(std::string_view t, bool strict, std::size_t most) {
  nlohmann::json value;
  ReleaseAtExit release(value);  // on an error, what was built so far
  BoundedDomParser sax(value, most);
  nlohmann::json::sax_parse(t.begin(), t.end(), &sax, nlohmann::json::input_format_t::json, strict);
  if (sax.overLimit()) return Fail(TooManyValues(most));
  return value;
}

// A syntax error's text without the library's "; last read: '...'" part:
// the bytes it quotes may be a password in a broker's JSON or a token in a
// damaged file or answer. The line, the column and the reason stay.
std::string WithoutLastRead(std::string what) {
  constexpr std::string_view kMark = "; last read: '";
  const std::size_t start = what.find(kMark);
  if (start == std::string::npos) return what;
  const std::size_t expected = what.rfind("'; expected ");
  if (expected != std::string::npos && expected >= start + kMark.size()) {
    what.erase(start, expected + 1 - start);
  } else {
    what.erase(start);
  }
  return what;
}

// The library's parse of the text that Prepare leaves: every exception of
// the library (syntax errors and numbers out of range alike) becomes an
// error.
Result<nlohmann::json> LibraryParsePrepared(std::string_view text, bool firstOnly, bool repair,
                                            std::size_t most) {
  std::string repaired;
  if (Error err = Prepare(text, repaired, firstOnly)) return Fail(err);
  if (repair && !repaired.empty()) text = repaired;
  try {
    return LibraryParse(text, !firstOnly, most);
  } catch (const nlohmann::json::exception& e) {
    // The library's text starts with "[json.exception.parse_error.101] "; drop that.
    std::string what = e.what();
    if (auto p = what.find("] "); p != std::string::npos) what.erase(0, p + 2);
    return Fail(NewError("invalid JSON: " + WithoutLastRead(std::move(what))));
  }
}

// The quick parser where it reads the document, else Prepare and the
// library, which word every error; Prepare's depth error comes before the
// bound's, as it would if Prepare ran first.
Result<nlohmann::json> ParseDocument(std::string_view text, bool firstOnly, bool repair, std::size_t most) {
  bool over = false;
  {
    nlohmann::json value;
    ReleaseAtExit release(value);  // unless it is the result
    QuickParser quick(text, most, repair, firstOnly);
    if (quick.Document(value)) return value;
    over = quick.overLimit();
  }
  if (over) {
    std::string repaired;
    if (Error err = Prepare(text, repaired, firstOnly)) return Fail(err);
    return Fail(TooManyValues(most));
  }
  return LibraryParsePrepared(text, firstOnly, repair, most);
}

}  // namespace

Result<nlohmann::json> Parse(std::string_view text, std::size_t maxValues) {
  return ParseDocument(text, false, true, maxValues);
}

Result<nlohmann::json> ParseStrict(std::string_view text, std::size_t maxValues) {
  return ParseDocument(text, false, false, maxValues);
}

namespace {

// Marks the byte strings that hold the text of a JSON value.
constexpr std::uint64_t kVerbatimSubtype = 0x766572;  // "ver"

bool WithinLimits(const ScannedMember& m) { return m.depth < kMaxDepth && m.numbersSurvive; }

}  // namespace

namespace detail {

Result<nlohmann::json> ParseWithLibrary(std::string_view text, bool repair, std::size_t maxValues,
                                        bool firstOnly) {
  return LibraryParsePrepared(text, firstOnly, repair, maxValues);
}

}  // namespace detail

Result<nlohmann::json> ParseKeeping(std::string_view text) {
  {
    // Most files take the quick way: what it reads holds only exact integers.
    nlohmann::json value;
    if (QuickParser(text, kAnyNumberOfValues, true, false).Document(value)) return value;
    Release(value);
  }
  // A file is read whole, however many values it holds: it is the user's
  // own, and it is written back.
  auto parse = [](std::string_view t) { return Parse(t, kAnyNumberOfValues); };
  // The whole text, past the quick parser that has just given up on it.
  auto whole = [text] { return LibraryParsePrepared(text, false, true, kAnyNumberOfValues); };
  Scanned scan = ScanDocument(text);
  if (!scan.valid || !scan.object || std::all_of(scan.members.begin(), scan.members.end(), WithinLimits)) {
    return whole();
  }
  nlohmann::json out = nlohmann::json::object();
  for (const ScannedMember& m : scan.members) {
    auto key = parse(m.key);
    if (!key) return whole();
    if (!WithinLimits(m)) {
      out[key->get<std::string>()] = Verbatim(m.value);
      continue;
    }
    auto value = parse(m.value);
    if (!value) return whole();
    out[key->get<std::string>()] = std::move(*value);
  }
  return out;
}

nlohmann::json Verbatim(std::string_view text) {
  return nlohmann::json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kVerbatimSubtype);
}

bool IsVerbatim(const nlohmann::json& v) {
  return v.is_binary() && v.get_binary().has_subtype() && v.get_binary().subtype() == kVerbatimSubtype;
}

std::string_view VerbatimText(const nlohmann::json& v) {
  if (!IsVerbatim(v)) return {};
  const auto& bytes = v.get_binary();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Result<nlohmann::json> Resolve(const nlohmann::json& verbatim) {
  return Parse(VerbatimText(verbatim), kAnyNumberOfValues);
}

Result<nlohmann::json> ParseFirst(std::string_view text, std::size_t maxValues) {
  // As reading the value from a stream would (what follows the first value
  // is left unread), without the stream's per-character cost.
  return ParseDocument(text, true, true, maxValues);
}

void Release(nlohmann::json& value) noexcept {
  // Each child is emptied before it goes, so that its own destructor has
  // nothing to list.
  if (value.is_array()) {
    auto& items = value.get_ref<nlohmann::json::array_t&>();
    while (!items.empty()) {
      Release(items.back());
      items.pop_back();
    }
  } else if (value.is_object()) {
    auto& members = value.get_ref<nlohmann::json::object_t&>();
    while (!members.empty()) {
      auto last = std::prev(members.end());
      Release(last->second);
      members.erase(last);
    }
  }
  value = nullptr;
}

namespace {
thread_local RecordBudget* currentBudget = nullptr;
}  // namespace

RecordBudget::RecordBudget(std::size_t most) : most_(most), left_(most), outer_(currentBudget) {
  currentBudget = this;
}

RecordBudget::~RecordBudget() { currentBudget = outer_; }

Error RecordBudget::Charge(std::size_t count) {
  RecordBudget* budget = currentBudget;
  if (!budget) return nullptr;
  if (count > budget->left_) {
    return std::make_shared<TooLargeError>("the answer decodes to more than " +
                                           std::to_string(budget->most_) +
                                           " records, the most one answer may decode to; giving up");
  }
  budget->left_ -= count;
  return nullptr;
}

const nlohmann::json* Field(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto exact = object.find(key);
  if (exact != object.end()) return &*exact;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (strings::EqualFold(it.key(), key)) return &it.value();
  }
  return nullptr;
}

std::string KindName(const nlohmann::json& v) {
  if (IsVerbatim(v)) {
    std::string_view text = VerbatimText(v);
    switch (text.empty() ? '0' : text.front()) {
      case '{':
        return "object";
      case '[':
        return "array";
      case '"':
        return "string";
      case 't':
      case 'f':
        return "bool";
      case 'n':
        return "null";
      default:
        return "number";
    }
  }
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "bool";
    case nlohmann::json::value_t::string:
      return "string";
    case nlohmann::json::value_t::array:
      return "array";
    case nlohmann::json::value_t::object:
      return "object";
    default:
      return "number";
  }
}

RecordDecoder::RecordDecoder(const nlohmann::json& value, std::string record)
    : value_(&value), record_(std::move(record)) {
  if (!value.is_object() && !value.is_null()) {
    Keep(NewError("cannot decode JSON " + KindName(value) + " into record " + record_));
  }
}

void RecordDecoder::Keep(Error err) {
  if (err && !error_) error_ = std::move(err);
}

namespace {

// A text for an error text: a long one is cut.
std::string Shown(std::string_view text, size_t most = 40) {
  return text.size() <= most ? std::string(text) : std::string(text.substr(0, most)) + "...";
}

// Whether a field's key names a secret, whose value an error text must not
// show: it holds token, password, passcode, secret or apikey (also api_key,
// api-key) in any letter case, as the trace's masking has it.
bool NamesSecret(std::string_view key) {
  std::string lower = strings::ToLower(key);
  for (std::string_view word : {"token", "password", "passcode", "secret", "apikey", "api_key", "api-key"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// How an error text names a number of a field: with its text, or only as a
// number where the field holds a secret.
std::string NumberShown(std::string_view key, std::string_view text) {
  return NamesSecret(key) ? "JSON number" : "number " + Shown(text);
}

}  // namespace

const nlohmann::json* RecordDecoder::Present(std::string_view key) {
  const nlohmann::json* v = Field(*value_, key);
  if (!v || !IsVerbatim(*v)) return v;
  auto read = Resolve(*v);
  if (!read) {
    bool number = KindName(*v) == "number";
    std::string shown = number ? NumberShown(key, VerbatimText(*v)) : "JSON " + KindName(*v);
    std::string why = ErrorText(read.error());
    if (why.starts_with("invalid JSON: ")) why.erase(0, 14);
    if (number) why = "out of the range of a 64-bit real";
    Keep(NewError("cannot decode " + shown + " into field " + record_ + "." + std::string(key) + ": " +
                  Shown(why, 80)));
    return nullptr;
  }
  resolved_.emplace_back(std::make_shared<const nlohmann::json>(std::move(*read)), VerbatimText(*v));
  return resolved_.back().first.get();
}

const nlohmann::json* RecordDecoder::Member(std::string_view key) {
  const nlohmann::json* v = Present(key);
  return v && !v->is_null() ? v : nullptr;
}

void RecordDecoder::Mismatch(std::string_view key, const nlohmann::json& v, std::string_view want) {
  std::string shown = v.is_number() ? NumberShown(key, v.dump()) : "JSON " + KindName(v);
  for (const auto& [value, text] : resolved_) {
    if (value.get() == &v && v.is_number()) shown = NumberShown(key, text);
  }
  Keep(NewError("cannot decode " + shown + " into field " + record_ + "." + std::string(key) + " of type " +
                std::string(want)));
}

bool RecordDecoder::IsNull(const nlohmann::json& v) { return v.is_null(); }
bool RecordDecoder::IsArray(const nlohmann::json& v) { return v.is_array(); }
size_t RecordDecoder::ArraySize(const nlohmann::json& v) { return v.size(); }
const nlohmann::json& RecordDecoder::At(const nlohmann::json& v, size_t i) { return v[i]; }

RecordDecoder& RecordDecoder::Str(std::string_view key, std::string& out) {
  if (const nlohmann::json* v = Member(key)) {
    if (v->is_string()) {
      out = v->get<std::string>();
    } else {
      Mismatch(key, *v, "string");
    }
  }
  return *this;
}

RecordDecoder& RecordDecoder::Bool(std::string_view key, bool& out) {
  if (const nlohmann::json* v = Member(key)) {
    if (v->is_boolean()) {
      out = v->get<bool>();
    } else {
      Mismatch(key, *v, "bool");
    }
  }
  return *this;
}

RecordDecoder& RecordDecoder::Int(std::string_view key, std::int64_t& out) {
  if (const nlohmann::json* v = Member(key)) {
    if (v->is_number_integer() &&
        !(v->is_number_unsigned() &&
          v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))) {
      out = v->get<std::int64_t>();
    } else {
      Mismatch(key, *v, "int64");
    }
  }
  return *this;
}

RecordDecoder& RecordDecoder::Int(std::string_view key, int& out) {
  if (const nlohmann::json* v = Member(key)) {
    std::int64_t wide = 0;
    bool ok = v->is_number_integer() && !v->is_number_unsigned();
    if (ok) wide = v->get<std::int64_t>();
    if (v->is_number_unsigned()) {
      ok = v->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max());
      wide = ok ? static_cast<std::int64_t>(v->get<std::uint64_t>()) : 0;
    }
    if (ok && wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max()) {
      out = static_cast<int>(wide);
    } else {
      Mismatch(key, *v, "int");
    }
  }
  return *this;
}

RecordDecoder& RecordDecoder::UInt(std::string_view key, std::uint64_t& out) {
  if (const nlohmann::json* v = Member(key)) {
    if (v->is_number_unsigned()) {
      out = v->get<std::uint64_t>();
    } else {
      Mismatch(key, *v, "uint64");
    }
  }
  return *this;
}

RecordDecoder& RecordDecoder::Double(std::string_view key, double& out) {
  if (const nlohmann::json* v = Member(key)) {
    if (v->is_number()) {
      out = v->get<double>();
    } else {
      Mismatch(key, *v, "float64");
    }
  }
  return *this;
}

RecordDecoder& RecordDecoder::StrList(std::string_view key, std::optional<std::vector<std::string>>& out) {
  const nlohmann::json* v = Present(key);
  if (!v) return *this;
  if (v->is_null()) {
    out.reset();
    return *this;
  }
  if (!v->is_array()) {
    Mismatch(key, *v, "[]string");
    return *this;
  }
  std::vector<std::string> items;
  for (const auto& e : *v) {
    if (e.is_string()) {
      items.push_back(e.get<std::string>());
    } else {
      if (!e.is_null()) Mismatch(key, e, "string");
      items.emplace_back();
    }
  }
  out = std::move(items);
  return *this;
}

RecordDecoder& RecordDecoder::StrList(std::string_view key, std::vector<std::string>& out) {
  std::optional<std::vector<std::string>> tmp = out;
  StrList(key, tmp);
  out = tmp.value_or(std::vector<std::string>{});
  return *this;
}

RecordDecoder& RecordDecoder::Raw(std::string_view key, nlohmann::json& out) {
  if (const nlohmann::json* v = Present(key)) out = *v;
  return *this;
}

}  // namespace sdk::common::json
