/*
 * Checks how catalog entries are decoded from JSON and how a service identification is written
 * back. DecodeEntry fills an Entry supplied by the caller and reports trouble through its returned
 * error, where null means success. The broker type is then computed from the decoded entry.
 */
#include "plugin/models/entry.h"

#include "sdk/common/json/host_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace plugin::models {
namespace {

TEST(Entry, DecodesKeysWithoutRegardToCaseIncludingNestedRecordsAndChildren) {
  // The key spellings mix upper and lower case on purpose, at the top level and inside nested
  // records, and "unknown" checks that an extra key is ignored instead of failing the decode.
  const auto j = nlohmann::json::parse(R"({
    "ID": "crn:v1:x:svc", "Name": "db", "KIND": "service", "unknown": 1,
    "provider": {"NAME": "Acme", "email": "a@x"},
    "group": true, "tags": ["a", "b"], "parent_id": "p", "images": {"image": "i.png"},
    "Metadata": {
      "RC_Compatible": true, "original_name": "db-cf",
      "service": {"Active": true, "bindable": true, "provisionable": true, "state": "on"},
      "plan": {"active": true, "bindable": true},
      "deployment": {"deployment_id": "d", "Location": "eu-1"},
      "alias": {"plan_id": "pl", "type": "t"}
    },
    "overview_ui": {"en": {"display_name": "DB", "Description": "A db", "long_description": "L"}, "de": {"description": "Eine"}},
    "children": [{"id": "c1", "kind": "plan", "children": [{"id": "d1", "kind": "deployment"}]}]
  })");
  Entry e;
  ASSERT_EQ(DecodeEntry(j, e), nullptr);
  EXPECT_EQ(e.ID, "crn:v1:x:svc");
  EXPECT_EQ(e.Name, "db");
  EXPECT_EQ(e.Kind, "service");
  EXPECT_EQ(e.Provider.Name, "Acme");
  EXPECT_EQ(e.Provider.Email, "a@x");
  EXPECT_TRUE(e.Group);
  EXPECT_EQ(e.Tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(e.ParentID, "p");
  EXPECT_EQ(e.Images.Image, "i.png");
  EXPECT_TRUE(e.Metadata.RCCompatible);
  EXPECT_EQ(e.Metadata.OriginalName, "db-cf");
  EXPECT_TRUE(e.Metadata.Service.Active && e.Metadata.Service.Bindable && e.Metadata.Service.Provisionable);
  EXPECT_EQ(e.Metadata.Service.State, "on");
  EXPECT_TRUE(e.Metadata.Plan.Active && e.Metadata.Plan.Bindable);
  EXPECT_EQ(e.Metadata.Deployment.DeploymentID, "d");
  EXPECT_EQ(e.Metadata.Deployment.Location, "eu-1");
  EXPECT_EQ(e.Metadata.Alias.PlanID, "pl");
  EXPECT_EQ(e.Metadata.Alias.Type, "t");
  EXPECT_EQ(e.OverviewUI.at("en").DisplayName, "DB");
  EXPECT_EQ(e.OverviewUI.at("en").Description, "A db");
  EXPECT_EQ(e.OverviewUI.at("en").LongDespcription, "L");
  EXPECT_EQ(e.OverviewUI.at("de").Description, "Eine");
  ASSERT_EQ(e.Children.size(), 1u);
  EXPECT_EQ(e.Children[0].Kind, "plan");
  ASSERT_EQ(e.Children[0].Children.size(), 1u);
  EXPECT_EQ(e.Children[0].Children[0].ID, "d1");
  // This RC-compatible entry yields 2, while the bare entry in the next test yields 1.
  EXPECT_EQ(e.GetBrokerType(), 2);
}

TEST(Entry, AbsentKeysLeaveZeroValuesAndAWrongKindIsReported) {
  Entry e;
  // An explicit null counts like an absent key: the field keeps its zero value and no error is
  // raised.
  ASSERT_EQ(DecodeEntry(nlohmann::json::parse(R"({"id": "x", "metadata": null, "children": null})"), e),
            nullptr);
  EXPECT_EQ(e.ID, "x");
  EXPECT_FALSE(e.Metadata.RCCompatible);
  EXPECT_TRUE(e.Children.empty());
  EXPECT_EQ(e.GetBrokerType(), 1);

  Entry bad;
  sdk::common::Error err =
      DecodeEntry(nlohmann::json::parse(R"({"name": "n", "metadata": {"rc_compatible": "yes"}})"), bad);
  ASSERT_NE(err, nullptr);
  // A failed decode does not roll back. The name is kept although rc_compatible, a string where a
  // boolean belongs, was refused, so callers must look at the error and not at whether the entry
  // is filled.
  EXPECT_EQ(bad.Name, "n");
  EXPECT_FALSE(bad.Metadata.RCCompatible);
}

TEST(ServiceIdentification, WritesServiceNameBeforeServiceID) {
  ServiceIdentification body{"z-name", "a-id"};
  // The order of the keys is part of the contract. Sorting them by name would put service_id
  // first, as would sorting by these values, so either mistake shows up here.
  EXPECT_EQ(sdk::common::json::Marshal(body.ToJSON()), R"({"service_name":"z-name","service_id":"a-id"})");
}

}  // namespace
}  // namespace plugin::models
