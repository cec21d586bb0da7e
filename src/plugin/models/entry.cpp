/*
 * Turns catalog JSON into Entry records and writes the body of a reload request. DecodeEntry
 * drives the reading: it names each key with its target field, hands nested objects to their own
 * decoders and calls itself for the children. Errors from the nested decoders travel back through
 * the outer one, while fields already read stay filled.
 */
#include "plugin/models/entry.h"

#include "sdk/common/json/decode.h"

#include <nlohmann/json.hpp>

namespace plugin::models {
namespace {

using sdk::common::Error;
using sdk::common::json::RecordDecoder;

// Each nested object gets its own decoder, whose error is returned to the outer one, so d.error()
// covers the four objects as well as the two plain fields.
Error decodeMetadata(const nlohmann::json& v, Metadata& m) {
  RecordDecoder d(v, "Metadata");
  d.Nested("service",
           [&](const nlohmann::json& s) {
             return RecordDecoder(s, "ServiceMetadata")
                 .Bool("active", m.Service.Active)
                 .Bool("bindable", m.Service.Bindable)
                 .Bool("provisionable", m.Service.Provisionable)
                 .Str("state", m.Service.State)
                 .error();
           })
      .Nested("plan",
              [&](const nlohmann::json& p) {
                return RecordDecoder(p, "PlanMetadata")
                    .Bool("active", m.Plan.Active)
                    .Bool("bindable", m.Plan.Bindable)
                    .error();
              })
      .Nested("deployment",
              [&](const nlohmann::json& p) {
                return RecordDecoder(p, "DeploymentMetadata")
                    .Str("deployment_id", m.Deployment.DeploymentID)
                    .Str("location", m.Deployment.Location)
                    .error();
              })
      .Nested("alias",
              [&](const nlohmann::json& p) {
                return RecordDecoder(p, "AliasMetadata")
                    .Str("plan_id", m.Alias.PlanID)
                    .Str("type", m.Alias.Type)
                    .error();
              })
      .Bool("rc_compatible", m.RCCompatible)
      .Str("original_name", m.OriginalName);
  return d.error();
}

Error decodeOverviewUI(const nlohmann::json& v, OverviewUI& out) {
  // The loop below needs an object, since the JSON library's iterators have a key only there.
  if (!v.is_object()) {
    return sdk::common::NewError("cannot decode JSON " + sdk::common::json::KindName(v) +
                                 " into field Entry.overview_ui");
  }
  Error first;
  for (auto it = v.begin(); it != v.end(); ++it) {
    // The language gets its map entry before its texts are decoded, so it is present with empty
    // texts even when its value is of the wrong kind.
    OverviewI18n& texts = out[it.key()];
    Error err = RecordDecoder(it.value(), "OverviewI18n")
                    .Str("display_name", texts.DisplayName)
                    .Str("description", texts.Description)
                    .Str("long_description", texts.LongDespcription)
                    .error();
    // A bad language does not end the loop: the later ones are still decoded, and only the first
    // error is kept.
    if (err && !first) first = std::move(err);
  }
  return first;
}

}  // namespace

int Entry::GetBrokerType() const { return Metadata.RCCompatible ? 2 : 1; }

Error DecodeEntry(const nlohmann::json& value, Entry& e) {
  RecordDecoder d(value, "Entry");
  // The optional tells a list that was read from one that was not, so e.Children is replaced only
  // in the first case. Each child is decoded by this same function, hence the recursion goes as
  // deep as the JSON nests.
  std::optional<std::vector<Entry>> children;
  d.Str("id", e.ID)
      .Str("name", e.Name)
      .Str("kind", e.Kind)
      .Nested("provider",
              [&](const nlohmann::json& p) {
                return RecordDecoder(p, "Provider")
                    .Str("name", e.Provider.Name)
                    .Str("email", e.Provider.Email)
                    .error();
              })
      .Bool("group", e.Group)
      .StrList("tags", e.Tags)
      .Nested("metadata", [&](const nlohmann::json& m) { return decodeMetadata(m, e.Metadata); })
      .List("children", children, Entry{},
            [](const nlohmann::json& c, Entry& child) { return DecodeEntry(c, child); })
      .Nested("overview_ui", [&](const nlohmann::json& o) { return decodeOverviewUI(o, e.OverviewUI); })
      .Str("parent_id", e.ParentID)
      .Nested("images", [&](const nlohmann::json& i) {
        return RecordDecoder(i, "Image").Str("image", e.Images.Image).error();
      });
  // The children are moved over before the error is looked at, so a problem elsewhere in the entry
  // does not lose them.
  if (children) e.Children = std::move(*children);
  return d.error();
}

nlohmann::ordered_json ServiceIdentification::ToJSON() const {
  // The ordered type keeps the order of insertion; the library's default object sorts its keys and
  // would put service_id first.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["service_name"] = ServiceName;
  j["service_id"] = ServiceID;
  return j;
}

}  // namespace plugin::models
