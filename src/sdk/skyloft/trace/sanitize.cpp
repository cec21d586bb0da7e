#include "sdk/skyloft/trace/sanitize.h"

#include <re2/re2.h>

#include <array>
#include <memory>

namespace sdk::skyloft::trace {
namespace {

struct Rule {
  std::unique_ptr<RE2> pattern;
  std::string rewrite;
};

std::string Mask() { return std::string(kPrivateDataPlaceholder); }

Rule FormRule(const std::string& name) {
  // A value followed by '&' somewhere later is masked up to that '&'; the
  // last field of a form (no '&' after it) up to white space or the end.
  return {std::make_unique<RE2>(name + "=(?:[^&]*(&)|[^&\\s]*)"), name + "=" + Mask() + "\\1"};
}

Rule JSONRule(const std::string& word) {
  // The whole string value, escaped quotes and commas included.
  return {std::make_unique<RE2>("(?i)\"([^\"]*" + word + "[^\"]*)\":\\s*\"(?:[^\"\\\\]|\\\\.)*\""),
          "\"\\1\":\"" + Mask() + "\""};
}

const std::array<Rule, 5>& Rules() {
  static const std::array<Rule, 5> rules = [] {
    return std::array<Rule, 5>{
        Rule{std::make_unique<RE2>("(?mi)^(authorization|x-auth-token):.*"), "\\1: " + Mask()},
        FormRule("password"),
        FormRule("refresh_token"),
        FormRule("apikey"),
        // One pattern for the four JSON words keeps the text scanned once.
        JSONRule("(?:token|password|apikey|passcode)"),
    };
  }();
  return rules;
}

}  // namespace

std::string Sanitize(std::string_view text) {
  std::string out(text);
  for (const Rule& rule : Rules()) {
    RE2::GlobalReplace(&out, *rule.pattern, rule.rewrite);
  }
  return out;
}

}  // namespace sdk::skyloft::trace
