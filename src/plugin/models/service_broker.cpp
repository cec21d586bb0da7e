/*
 * Reads broker answers from two APIs and brings the BSS form to the common ServiceBroker. The
 * decoders fill plain records and return the decoder's error; conversion is a separate step for
 * the caller.
 */
#include "plugin/models/service_broker.h"

#include "sdk/common/json/decode.h"

#include <nlohmann/json.hpp>

namespace plugin::models {

using sdk::common::Error;
using sdk::common::json::RecordDecoder;

ServiceBroker BSSServiceBroker::ToServiceBroker() const {
  // User "ann" with ID "7" gives "ann(7)", and with an empty ID "ann()". The organization ID is
  // dropped when its name is empty.
  return {
      .Name = Name,
      .Creator =
          CreatedBy.UserName.empty() ? CreatedBy.ClientID : CreatedBy.UserName + "(" + CreatedBy.UserID + ")",
      .Organization = OrgName.empty() ? "" : OrgName + "(" + OrgID + ")",
  };
}

Error DecodeBSSServiceBroker(const nlohmann::json& value, BSSServiceBroker& out) {
  return RecordDecoder(value, "BSSServiceBroker")
      .Str("name", out.Name)
      .Nested("created_by",
              [&out](const nlohmann::json& c) {
                return RecordDecoder(c, "CreatedBy")
                    .Str("user_name", out.CreatedBy.UserName)
                    .Str("user_id", out.CreatedBy.UserID)
                    .Str("client_id", out.CreatedBy.ClientID)
                    .error();
              })
      .Str("owningOrganization", out.OrgName)
      .Str("owningOrgId", out.OrgID)
      .error();
}

Error DecodeConsoleServiceBroker(const nlohmann::json& value, ConsoleServiceBroker& out) {
  // The broker_exists flag is kept in the record only: ToServiceBroker does not carry it over, so
  // read it before converting.
  return RecordDecoder(value, "ConsoleServiceBroker")
      .Str("name", out.Name)
      .Str("creatorId", out.CreatorID)
      .Str("owningOrg", out.Organization)
      .Bool("broker_exists", out.Exists)
      .error();
}

Error DecodeWarningResponse(const nlohmann::json& value, WarningResponse& out) {
  return RecordDecoder(value, "WarningResponse").StrList("warnings", out.Warnings).error();
}

}  // namespace plugin::models
