/*
 * Answers the sandbox's requests from state held in memory, which the constructor fills from the
 * JSON data. Handle counts a request, splits its path and passes it either to Control, which
 * steers the sandbox itself, or to Route, which picks the service. UAAToken and IAMToken issue the
 * tokens that Route later demands: a UAA token for the console and BSS, an IAM token for the
 * resource catalog. Faults queued through Control wait in a list guarded by mu_ until TakeFault
 * hands them out. Links are built from options_.Base, so the base address has to be set before
 * requests arrive.
 */
#include "platform.h"

#include "answers.h"

#include <charconv>

namespace sandbox {

namespace rest = sdk::common::rest;
using nlohmann::json;

// The name is looked up as given, so callers must pass it in lower case, matching the keys of
// Headers. An absent header and an empty one look the same.
std::string Request::Header(const std::string& lower_name) const {
  auto it = Headers.find(lower_name);
  return it == Headers.end() ? std::string() : it->second;
}

// For a repeated parameter the first value counts: a=1&a=2 gives 1. A missing name gives an empty
// string.
std::string First(const rest::Values& values, const std::string& name) {
  auto it = values.find(name);
  return it == values.end() || it->second.empty() ? std::string() : it->second.front();
}

std::string Request::Param(const std::string& name) const { return First(Query, name); }

// Empty segments are dropped, so /console//rest/ gives "console" and "rest", and "/" gives
// nothing. The path is split before it is unescaped, so a%2Fb stays a single segment with the
// value a/b.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> out;
  size_t start = 0;
  // After the last segment, start becomes size + 1 and ends the loop; start == size is still a
  // valid, empty remainder.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view raw = path.substr(start, end - start);
    if (!raw.empty()) {
      // Path segments keep '+' as it is; only %XX escapes are undone.
      std::string segment;
      for (size_t i = 0; i < raw.size(); ++i) {
        int value = 0;
        // An escape counts only if two characters follow the percent sign and from_chars consumes
        // both: %41 becomes A, while a trailing %4 or a %zz is kept as written. Unescaped output
        // is not scanned again, so %2541 gives %41.
        if (raw[i] == '%' && i + 2 < raw.size() &&
            std::from_chars(raw.data() + i + 1, raw.data() + i + 3, value, 16).ptr == raw.data() + i + 3) {
          segment += static_cast<char>(value);
          i += 2;
        } else {
          segment += raw[i];
        }
      }
      out.push_back(std::move(segment));
    }
    start = end + 1;
  }
  return out;
}

std::string EncodeQuery(const rest::Values& values) { return rest::EncodeValues(values); }

namespace {

// Reads the raw data because the constructor calls it while the members are still being
// initialised. A missing account gives an empty string instead of an exception.
std::string AccountField(const json& data, const char* key) {
  auto account = data.find("account");
  if (account == data.end() || !account->is_object()) return "";
  return account->value(key, "");
}

}  // namespace

// The user is built from options_, as the parameter has been moved from by then; this needs
// options_ to be declared before tokens_ in the class. Absent sections of the data count as empty.
// A field of the wrong type makes the JSON library throw, which main reports before it exits.
Platform::Platform(Options options, const json& data)
    : options_(std::move(options)),
      tokens_(
          User{
              .Name = options_.User,
              .Password = options_.Password,
              .APIKey = options_.APIKey,
              .Email = options_.User + "@sandbox.example",
              .UserID = "uid-" + options_.User,
              .IAMID = "SkyloftID-" + options_.User,
              .AccountID = AccountField(data, "guid"),
              .AccountName = AccountField(data, "name"),
          },
          options_.TokenLifetime),
      regions_(data.value("regions", json::array())),
      account_(data.value("account", json::object())) {
  latency_ms_ = options_.LatencyMs;
  for (const json& b : data.value("brokers", json::array())) {
    Broker broker;
    broker.Params = nlohmann::ordered_json::object();
    // The creator and the organization id go into members of their own. All other fields,
    // owningOrganization among them, stay in Params, where the broker operations look for name and
    // broker_url.
    for (const auto& [k, v] : b.items()) {
      if (k != "created_by" && k != "owningOrgId") broker.Params[k] = v;
    }
    json by = b.value("created_by", json::object());
    broker.CreatorName = by.value("user_name", "");
    broker.CreatorID = by.value("user_id", "");
    broker.ClientID = by.value("client_id", "");
    broker.Org = b.value("owningOrganization", "");
    // Seeded brokers take the organization id from the data as it stands; CreateBroker and
    // UpdateBroker derive theirs from a hash of the name.
    broker.OrgID = b.value("owningOrgId", "");
    brokers_.push_back(std::move(broker));
  }
  for (const json& o : data.value("offerings", json::array())) {
    // Fields missing from the data get a default, so clients find each of these keys in every
    // offering. An offering is active and bindable unless the data says otherwise.
    json entity = {{"label", o.value("label", "")},
                   {"provider", o.value("provider", "")},
                   {"url", nullptr},
                   {"description", o.value("description", "")},
                   {"version", o.value("version", "")},
                   {"info_url", o.value("info_url", "")},
                   {"documentation_url", o.value("documentation_url", "")},
                   {"active", o.value("active", true)},
                   {"bindable", o.value("bindable", true)},
                   {"plan_updateable", o.value("plan_updateable", false)},
                   {"tags", o.value("tags", json::array())},
                   {"requires", o.value("requires", json::array())},
                   {"service_broker_guid", o.value("service_broker_guid", "")}};
    const std::string guid = o.value("guid", "");
    // The links carry the guid: for g1 this is /v2/services/g1/service_plans.
    entity["service_plans_url"] = "/v2/services/" + guid + "/service_plans";
    // Only present when the data has one, unlike the fields above.
    if (o.contains("long_description")) entity["vex_longDescription"] = o["long_description"];
    offerings_.push_back({{"metadata",
                           {{"guid", guid},
                            {"url", "/v2/services/" + guid},
                            {"created_at", o.value("created_at", "")},
                            {"updated_at", o.value("updated_at", "")}}},
                          {"entity", entity}});
  }
  // The object needs a name of its own: items() merely refers to it, and a temporary could be gone
  // before the loop reads it.
  const json templates = data.value("templates", json::object());
  for (const auto& [id, url] : templates.items()) {
    templates_[id] = url.get<std::string>();
  }
  SeedCatalog(data.value("catalog", json::array()));
}

// Returns the first queued fault that fits and uses up one of its counts, or nullopt if none fits.
// Faults are tried in the order they were queued, so an earlier broad one hides a later specific
// one until it is used up. The lock makes finding and counting one step, so parallel requests
// cannot share the last count.
std::optional<Fault> Platform::TakeFault(const std::string& method, const std::string& path) {
  std::lock_guard lock(mu_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    // An empty method fits every request.
    if (!it->Method.empty() && it->Method != method) continue;
    const bool prefix = !it->Path.empty() && it->Path.back() == '*';
    const bool match = prefix ? path.starts_with(std::string_view(it->Path).substr(0, it->Path.size() - 1))
                              : path == it->Path;
    if (!match) continue;
    ++requests_;  // answered here instead of by Handle
    // Copied before the count is lowered, because erase destroys the element. A fault with count 2
    // is returned twice and removed with the second hit.
    Fault fault = *it;
    if (--it->Count <= 0) faults_.erase(it);
    return fault;
  }
  return std::nullopt;
}

Response Platform::Handle(const Request& request) {
  // Control requests count too, so the number that stats returns includes the stats request
  // itself.
  ++requests_;
  std::vector<std::string> segments = SplitPath(request.Path);
  if (!segments.empty() && segments[0] == "_control") return Control(request, segments);
  return Route(request, segments);
}

// Matches method and path together, so a known path with the wrong method usually ends in the
// general 404. Token checks sit here, which lets Console, BSS and ResourceCatalog assume an
// authorized caller.
Response Platform::Route(const Request& request, const std::vector<std::string>& segments) {
  const std::string& m = request.Method;
  if (segments.empty()) {
    return JSONAnswer(200, json{{"name", "offerkeep-sandbox"}, {"api", options_.Base}});
  }
  const std::string& service = segments[0];
  std::vector<std::string> rest(segments.begin() + 1, segments.end());
  if (service == "v2" && rest == std::vector<std::string>{"info"} && m == "GET") return Info();
  if (service == "uaa" && rest == std::vector<std::string>{"oauth", "token"} && m == "POST") {
    return UAAToken(request);
  }
  // Answers success without touching tokens_.
  if (service == "uaa" && rest == std::vector<std::string>{"oauth", "token", "disconnect"} && m == "POST") {
    return JSONAnswer(200, json::object());
  }
  if (service == "iam" && rest == std::vector<std::string>{"identity", "token"} && m == "POST") {
    return IAMToken(request);
  }
  if (service == "console") {
    // The console root answers without a token; only the paths under console/rest need one.
    if (rest.empty()) return JSONAnswer(200, json{{"name", "Skyloft sandbox console"}});
    if (rest[0] == "rest") {
      if (!tokens_.CheckAuthorization(TokenKind::UAA, request.Header("authorization"))) {
        return CatalogError(401, "Unauthorized: the access token is missing or expired");
      }
      // Drops the "rest" segment, so Console sees, for example, {"services", "newServiceBroker"}.
      return Console(request, std::vector<std::string>(rest.begin() + 1, rest.end()));
    }
  }
  if (service == "bss") {
    if (!tokens_.CheckAuthorization(TokenKind::UAA, request.Header("authorization"))) {
      return CatalogError(401, "Unauthorized: the access token is missing or expired");
    }
    return BSS(request, rest);
  }
  if (service == "rc") {
    // The resource catalog takes the IAM kind and reports errors in its own format, so a UAA token
    // that works for the console is not the one checked here.
    if (!tokens_.CheckAuthorization(TokenKind::IAM, request.Header("authorization"))) {
      return ResourceCatalogError(401, "Unauthorized: the IAM token is missing or expired.");
    }
    return ResourceCatalog(request, rest);
  }
  return JSONAnswer(404, json{{"error", "not found"}, {"path", request.Path}});
}

// Each client endpoint except the logging one is derived from the sandbox's own base address, so a
// client that starts from this answer sends its token requests back here.
Response Platform::Info() const {
  const std::string& b = options_.Base;
  return JSONAnswer(200, json{{"name", "offerkeep-sandbox"},
                              {"api_version", "2.164.0"},
                              {"authorization_endpoint", b + "/uaa"},
                              {"token_endpoint", b + "/uaa"},
                              {"doppler_logging_endpoint", "wss://doppler.sandbox.example:443"},
                              {"iam_endpoint", b + "/iam"},
                              {"console_endpoint", b + "/console"},
                              {"regions", regions_}});
}

namespace {

// Looks at the scheme only. The prefix "Basic " has 6 characters, so a longer header means that
// something follows it.
bool HasBasicAuth(const Request& request) {
  const std::string auth = request.Header("authorization");
  return auth.size() > 6 && (auth.starts_with("Basic ") || auth.starts_with("basic "));
}

}  // namespace

// OAuth token endpoint with the password and refresh_token grants. Bad credentials and bad refresh
// tokens give 401, an unknown grant gives 400. Each success issues a new pair, after a refresh as
// well.
Response Platform::UAAToken(const Request& request) {
  auto error = [](int status, const std::string& code, const std::string& description) {
    return JSONAnswer(status, json{{"error", code}, {"error_description", description}});
  };
  if (!HasBasicAuth(request)) return error(401, "unauthorized", "Client authentication is required.");
  const rest::Values form = rest::ParseQuery(request.Body);
  auto field = [&](const std::string& name) { return First(form, name); };
  const std::string grant = field("grant_type");
  const User& user = tokens_.user();
  if (grant == "password") {
    // The password grant also takes the API key: the user name is then the literal word apikey and
    // the key stands in the password field.
    const bool by_key = field("username") == "apikey" && field("password") == user.APIKey;
    if (!by_key && (field("username") != user.Name || field("password") != user.Password)) {
      return error(401, "unauthorized", "Bad credentials");
    }
  } else if (grant == "refresh_token") {
    if (!tokens_.CheckRefresh(TokenKind::UAA, field("refresh_token"))) {
      return error(401, "invalid-token", "The refresh token is invalid or has expired.");
    }
  } else {
    return error(400, "unsupported_grant_type", "Unsupported grant type: " + grant);
  }
  TokenService::Pair pair = tokens_.Issue(TokenKind::UAA);
  return JSONAnswer(200, json{{"access_token", pair.Access},
                              {"token_type", "bearer"},
                              {"refresh_token", pair.Refresh},
                              {"expires_in", pair.ExpiresIn},
                              {"scope", "cloud_controller.read cloud_controller.write"}});
}

// Differs from UAAToken in its error format and in using status 400 for every failure, so a client
// has to tell the cases apart by errorCode.
Response Platform::IAMToken(const Request& request) {
  auto error = [](const std::string& code, const std::string& message) {
    return JSONAnswer(400, json{{"errorCode", code}, {"errorMessage", message}, {"errorDetails", ""}});
  };
  if (!HasBasicAuth(request)) return error("SKNIM0400E", "Client authentication is required.");
  const rest::Values form = rest::ParseQuery(request.Body);
  auto field = [&](const std::string& name) { return First(form, name); };
  const std::string grant = field("grant_type");
  const User& user = tokens_.user();
  if (grant == "password") {
    if (field("username") != user.Name || field("password") != user.Password) {
      return error("SKNIM0602E",
                   "The credentials you entered for the user '" + field("username") + "' are incorrect.");
    }
  } else if (grant == "urn:arkwell:params:oauth:grant-type:apikey") {
    // An empty field is refused before the comparison, so it could not match even if no API key
    // were configured.
    if (field("apikey").empty() || field("apikey") != user.APIKey) {
      return error("SKNIM0415E", "Provided API key could not be found.");
    }
  } else if (grant == "refresh_token") {
    if (!tokens_.CheckRefresh(TokenKind::IAM, field("refresh_token"))) {
      return error("SKNIM0407E", "Provided refresh token is invalid or expired.");
    }
  } else {
    return error("SKNIM0003E", "Unsupported grant type: " + grant);
  }
  // One login yields both kinds: the IAM pair for the resource catalog and the UAA pair for the
  // console and BSS. expires_in describes the IAM token.
  TokenService::Pair iam = tokens_.Issue(TokenKind::IAM);
  TokenService::Pair uaa = tokens_.Issue(TokenKind::UAA);
  return JSONAnswer(200, json{{"access_token", iam.Access},
                              {"refresh_token", iam.Refresh},
                              {"uaa_token", uaa.Access},
                              {"uaa_refresh_token", uaa.Refresh},
                              {"token_type", "Bearer"},
                              {"expires_in", iam.ExpiresIn}});
}

// Steers the running sandbox: statistics, token expiry, latency and faults. The answer for a wrong
// token equals the one Route gives for an unknown path.
Response Platform::Control(const Request& request, const std::vector<std::string>& segments) {
  // Without the token the control path does not exist.
  if (options_.ControlToken.empty() || request.Header("x-sandbox-control") != options_.ControlToken) {
    return JSONAnswer(404, json{{"error", "not found"}, {"path", request.Path}});
  }
  // Any depth other than _control/<operation> leaves this empty, so no branch fits and the last
  // line answers 404.
  const std::string what = segments.size() == 2 ? segments[1] : "";
  // An empty body is read as {}, so operations without parameters need none and every value()
  // below has its default. Malformed text is not an object and gives a 400.
  json body = json::parse(request.Body.empty() ? "{}" : request.Body, nullptr, false);
  if (!body.is_object()) return JSONAnswer(400, json{{"error", "the body must be a JSON object"}});
  if (what == "stats" && request.Method == "GET") {
    return JSONAnswer(200, json{{"connections", connections_.load()}, {"requests", requests_.load()}});
  }
  if (what == "expire-tokens" && request.Method == "POST") {
    // Refresh tokens are included only if the body asks for it.
    tokens_.ExpireAll(body.value("refresh", false));
    return JSONAnswer(200, json::object());
  }
  if (what == "latency" && request.Method == "POST") {
    latency_ms_ = body.value("ms", 0);
    return JSONAnswer(200, json::object());
  }
  if (what == "faults" && request.Method == "DELETE") {
    // Only the operations on faults_ take the lock here, the same one TakeFault uses.
    std::lock_guard lock(mu_);
    faults_.clear();
    return JSONAnswer(200, json::object());
  }
  if (what == "faults" && request.Method == "POST") {
    Fault f;
    f.Method = body.value("method", "");
    f.Path = body.value("path", "");
    f.Count = body.value("count", 1);
    f.Status = body.value("status", 0);
    // A large body is sent as its text repeated, between an optional head and tail.
    std::string unit = body.value("body", "");
    // Bytes that JSON text cannot carry (invalid UTF-8) come as hexadecimal.
    if (const std::string hex = body.value("body_hex", ""); !hex.empty()) {
      // Checked before the conversion, so stoi below cannot throw on a bad digit.
      if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return JSONAnswer(400, json{{"error", "body_hex must be pairs of hexadecimal digits"}});
      // body_hex replaces the text given in body. Each pair of digits becomes one byte: ff0a gives
      // the bytes FF and 0A.
      unit.clear();
      for (size_t i = 0; i < hex.size(); i += 2) unit += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    const long repeat = body.value("repeat", 1L);
    // The test for repeat < 1 has to come first, since a negative value would turn into a huge one
    // when cast to size_t. The limit covers the repeated part, not the head and tail.
    if (repeat < 1 || unit.size() * static_cast<size_t>(repeat) > (size_t{1} << 30))
      return JSONAnswer(400, json{{"error", "repeat must be 1 or more, for at most 1 GiB"}});
    f.Body = body.value("head", "");
    // The final size of head and repeats is known, so reserving it avoids repeated copying of a
    // large body. With head "[", body "1,", repeat 3 and tail "1]" the result is [1,1,1,1].
    f.Body.reserve(f.Body.size() + unit.size() * static_cast<size_t>(repeat));
    for (long i = 0; i < repeat; ++i) f.Body += unit;
    f.Body += body.value("tail", "");
    // Header values that are not strings are skipped without an error.
    if (const auto headers = body.find("headers"); headers != body.end() && headers->is_object()) {
      for (const auto& [name, value] : headers->items())
        if (value.is_string()) f.Headers.emplace_back(name, value.get<std::string>());
    }
    f.DelayMs = body.value("delay_ms", 0);
    f.Close = body.value("close", false);
    // TakeFault lowers the count only after a hit, so a fault with count 0 would still fire once;
    // it is refused here instead.
    if (f.Path.empty() || f.Count < 1)
      return JSONAnswer(400, json{{"error", "path and a count of 1 or more"}});
    // Locked only now, so requests that need mu_ do not wait while a large body is put together.
    std::lock_guard lock(mu_);
    faults_.push_back(std::move(f));
    return JSONAnswer(200, json::object());
  }
  // Shown only to callers with the right token, and worded differently from the refusal above.
  return JSONAnswer(404, json{{"error", "no such control operation"}});
}

}  // namespace sandbox
