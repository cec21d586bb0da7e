#include "sdk/common/rest/client.h"

#include "sdk/common/json/decode.h"
#include "sdk/common/strings/strings.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace sdk::common::rest {
namespace {

Error Decode(const BodyTarget& target, const std::string& body) {
  if (std::ostream* out = target.stream()) {
    out->write(body.data(), static_cast<std::streamsize>(body.size()));
    return out->good() ? nullptr : NewError("error writing response body");
  }
  Result<nlohmann::json> value = json::ParseFirst(body);
  if (!value) return value.error();
  // A large answer is freed without the memory its destructor would ask for.
  json::ReleaseAtExit release(*value);
  return target.decoder()(*value);
}

}  // namespace

std::string BodyExcerpt(std::string_view body) {
  if (body.size() <= kBodyExcerptBytes) return std::string(body);
  // The byte at `end` is the first one left out. If it is a continuation byte, a sequence was cut:
  // with a three-byte character at 4094 to 4096, the loop steps back to 4094 and the excerpt ends
  // before it.
  size_t end = kBodyExcerptBytes;
  // Back up over continuation bytes to the start of the sequence that was cut.
  size_t start = end;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(body[start]) & 0xC0) == 0x80) --start;
  if (start != end) end = start;
  return std::string(body.substr(0, end)) + " [... " + std::to_string(body.size() - end) +
         " more bytes left out]";
}

std::string ErrorResponse::Error() const {
  return "Error response from server. Status code: " + std::to_string(StatusCode) +
         "; message: " + BodyExcerpt(Message);
}

const Error ErrEmptyResponseBody = NewError("empty response body");

// Holds a reference to `out`, which must stay alive until the target is last used.
BodyTarget::BodyTarget(nlohmann::json& out)
    : decode_([&out](const nlohmann::json& v) -> common::Error {
        out = v;
        return nullptr;
      }) {}

Result<HTTPResponse> Client::Do(const Request& request, BodyTarget result, BodyTarget error_result) const {
  Result<HTTPRequest> built = request.Build();
  if (!built) return Fail(built.error());
  HTTPRequest& req = *built;
  for (const auto& [name, values] : DefaultHeader) {
    if (req.Header.Has(name)) continue;
    for (const std::string& v : values) req.Header.Add(name, v);
  }
  if (!req.Header.Has("Accept")) req.Header.Set("Accept", "application/json");
  if (!req.Header.Has("Content-Type")) req.Header.Set("Content-Type", "application/json");

  const std::shared_ptr<Transport>& transport = HTTPClient ? HTTPClient : DefaultTransport();
  Result<HTTPResponse> sent = transport->RoundTrip(req);
  if (!sent) return sent;

  HTTPResponse& resp = *sent;
  if (resp.StatusCode < 200 || resp.StatusCode > 299) {
    if (!resp.Body.empty() && !error_result.empty() && !Decode(error_result, resp.Body)) return sent;
    // The answer itself is dropped: the error keeps its body.
    return Fail(std::make_shared<ErrorResponse>(resp.StatusCode, std::move(resp.Body)));
  }
  if (result.empty()) return sent;
  if (!result.stream() && strings::TrimProtocolSpace(resp.Body).empty()) return Fail(ErrEmptyResponseBody);
  if (Error err = Decode(result, resp.Body)) return Fail(std::move(err));
  return sent;
}

}  // namespace sdk::common::rest
