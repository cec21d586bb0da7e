/*
 * Checks two pure steps around a catalog search: building the query text from keywords and
 * filters, and reducing the returned tree to its leaves.
 */
#include "plugin/api/resource_catalog_repository.h"

#include <gtest/gtest.h>

namespace plugin::api {
namespace {

TEST(Query, StringJoinsKeywordsThenFilterTermsAndTrims) {
  EXPECT_EQ(Query().Keyword("db").Keyword("kind:service").Keyword("kind:iaas").String(),
            "db kind:service kind:iaas");
  EXPECT_EQ(Query().Keyword("").Keyword("kind:service").String(), "kind:service");
  EXPECT_EQ(Query().String(), "");
  // Filters come out sorted by key, not in the order added: active, n, k becomes active, k, n.
  EXPECT_EQ(
      Query().Keyword("db").Filter("active", true).Filter("n", std::int64_t{3}).Filter("k", "v").String(),
      "db active:true k:v n:3");
  EXPECT_EQ(Query().Filter("k", " ").String(), "k:");
}

models::Entry node(std::string id, std::vector<models::Entry> children = {}) {
  models::Entry e;
  e.ID = std::move(id);
  e.Children = std::move(children);
  return e;
}

TEST(FlattenSearchResult, KeepsOnlyLeavesDepthFirst) {
  std::vector<models::Entry> in{
      node("s1", {node("p1", {node("d1"), node("d2")}), node("p2")}),
      node("s2"),
  };
  // Of s1's tree, s1 and p1 have children and are dropped; d1, d2 and the childless p2 remain,
  // then s2.
  std::vector<std::string> ids;
  for (const models::Entry& e : flattenSearchResult(std::move(in))) ids.push_back(e.ID);
  EXPECT_EQ(ids, (std::vector<std::string>{"d1", "d2", "p2", "s2"}));
}

}  // namespace
}  // namespace plugin::api
