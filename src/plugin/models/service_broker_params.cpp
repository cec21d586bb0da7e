#include "plugin/models/service_broker_params.h"

#include "sdk/common/json/decode.h"
#include "sdk/common/json/raw_object.h"

#include <nlohmann/json.hpp>

namespace plugin::models {

using sdk::common::Fail;
using sdk::common::Result;
using sdk::common::json::RecordDecoder;

Result<ServiceBrokerParams> DecodeServiceBrokerParams(std::string_view text) {
  // The numbers are not checked here and are sent as written, so one beyond
  // a double's range is no reason to refuse the text.
  Result<sdk::common::json::RawDocument> doc = sdk::common::json::RawDocument::Parse(text);
  if (!doc) return Fail(doc.error());
  return DecodeServiceBrokerParams(doc->Value());
}

Result<ServiceBrokerParams> DecodeServiceBrokerParams(const nlohmann::json& value) {
  ServiceBrokerParams p;
  RecordDecoder d(value, "ServiceBrokerParams");
  d.Str("name", p.Name)
      .Str("broker_url", p.URL)
      .Str("auth_username", p.AuthUsername)
      .Str("auth_password", p.AuthPassword)
      .Str("owningOrganization", p.Organization)
      .Bool("ignoreVisibilities", p.IgnoreVisibilities)
      .List("visibilities", p.Visibilities, Visibility{}, [](const nlohmann::json& v, Visibility& out) {
        return RecordDecoder(v, "Visibility").Str("organization_name", out.Orgnization).error();
      });
  if (d.error()) return Fail(d.error());
  return p;
}

}  // namespace plugin::models
