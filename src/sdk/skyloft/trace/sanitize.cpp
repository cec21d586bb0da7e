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
  return {std::make_unique<RE2>("(" + name + ")=(?:[^&]*(&)|[^&\\s]*)"), "\\1=" + Mask() + "\\2"};
}

Rule JSONRule(const std::string& word) {
  // The whole string value, escaped quotes and commas included; white space
  // may stand on either side of the colon.
  return {std::make_unique<RE2>("(?i)\"([^\"]*" + word + "[^\"]*)\"\\s*:\\s*\"(?:[^\"\\\\]|\\\\.)*\""),
          "\"\\1\":\"" + Mask() + "\""};
}

const std::array<Rule, 6>& Rules() {
  static const std::array<Rule, 6> rules = [] {
    return std::array<Rule, 6>{
        Rule{std::make_unique<RE2>(
                 "(?mi)^(authorization|proxy-authorization|x-auth-token|x-api-key|cookie|set-cookie):.*"),
             "\\1: " + Mask()},
        FormRule("password"),
        FormRule("refresh_token"),
        // apikey, api_key and api-key.
        FormRule("api[_-]?key"),
        // client_secret, uaa_client_secret and the like.
        FormRule("[A-Za-z_]*secret"),
        // One pattern for the JSON words keeps the text scanned once.
        JSONRule("(?:token|password|api[_-]?key|passcode|secret)"),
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

bool HasPrivateData(std::string_view text) {
  for (const Rule& rule : Rules()) {
    if (RE2::PartialMatch(text, *rule.pattern)) return true;
  }
  return false;
}

}  // namespace sdk::skyloft::trace
