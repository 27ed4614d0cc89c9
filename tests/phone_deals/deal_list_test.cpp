// Deal pages: a walk of several pages on one snapshot stays stable while
// deals change in between; the due, party and consignment pages list only
// what they promise.
#include <gtest/gtest.h>

#include <vector>

#include "deal_core_fixture.hpp"

namespace pos::test {
namespace {

std::string purchase(const std::string& cin, const std::string& method = "cash", const std::string& extra = "") {
  return R"({"kind":"purchase","currency":"DZD","party":{"kind":"customer","name":"P","cin":")" + cin +
         R"("},"lines":[{"side":"in","kind":"phone","label":"Phone","value_cents":10000,"qty":1}],)"
         R"("settlements":[{"direction":"out","method":")" +
         method + R"(","amount_cents":10000}])" + extra + "}";
}

class DealList : public DealCoreTest {
 protected:
  void SetUp() override {
    DealCoreTest::SetUp();
    sign_in("Amina", "admin");
  }

  // The refs of a page's items, in order.
  static std::string refs(const std::string& page) {
    if (page.starts_with("ERR")) return page;
    std::string out;
    const json::Value value = parse(page);
    for (const auto& item : value.get("items")->as_array()) out += item.get("ref")->as_string() + " ";
    return out;
  }

  std::string page(const std::string& command, const std::string& args) {
    return call_text(command, "{" + args + "}");
  }

  // The arguments that ask for the page after `previous` in the same walk.
  static std::string next_args(const std::string& previous, int limit) {
    const json::Value p = parse(previous);
    const json::Value* cursor = p.get("next_cursor");
    if (cursor == nullptr || !cursor->is_object()) return "<no cursor in " + previous + ">";
    return R"("limit":)" + std::to_string(limit) + R"(,"asOfUpdatedAt":")" + p.get("scan_as_of")->as_string() +
           R"(","beforeUpdatedAt":)" + json::json_value_to_text(*cursor->get("before_updated_at")) +
           R"(,"beforeId":)" + json::json_value_to_text(*cursor->get("before_id"));
  }
};

TEST_F(DealList, AWalkOfPagesSeesOneSnapshotWhileDealsChange) {
  // D-0001 and D-0002 share a time stamp; the others are a minute apart.
  for (int i = 1; i <= 6; ++i) {
    if (i > 2) now_ += std::chrono::minutes(1);
    ASSERT_EQ(member(create(purchase("C" + std::to_string(i)), "k" + std::to_string(i)), "status"), R"("settled")");
  }
  const auto archived = id_of(create(purchase("C7"), "k7"));
  ASSERT_TRUE(member(call_text("phone_deal_archive",
                               R"({"dealId":")" + archived + R"(","expectedVersion":1,"idempotencyKey":"a7"})"),
                     "archived_at") != "null");
  const bool two_before_one = text("SELECT id FROM phone_deals WHERE ref='D-0002'") >
                              text("SELECT id FROM phone_deals WHERE ref='D-0001'");

  now_ += std::chrono::minutes(1);
  const auto first = page("phone_deal_list_page", R"("limit":2)");
  EXPECT_EQ(refs(first), "D-0006 D-0005 ");
  EXPECT_EQ(member(first, "has_more"), "true");
  EXPECT_EQ(member(first, "scan_as_of"), R"("2026-03-01T10:05:00.250+00:00")");
  EXPECT_EQ(member(member(first, "migration_status"), "status"), R"("complete")");

  // A deal changes and another arrives between the pages: neither shows.
  now_ += std::chrono::minutes(1);
  const auto d4 = text("SELECT id FROM phone_deals WHERE ref='D-0004'");
  ASSERT_EQ(member(call_text("phone_deal_reverse", R"({"dealId":")" + d4 +
                                                       R"(","reason":"r","expectedVersion":1,"idempotencyKey":"r4"})"),
                   "status"),
            R"("reversed")");
  now_ += std::chrono::minutes(1);
  create(purchase("C8"), "k8");

  const auto second = page("phone_deal_list_page", next_args(first, 2));
  EXPECT_EQ(refs(second), two_before_one ? "D-0003 D-0002 " : "D-0003 D-0001 ");
  EXPECT_EQ(member(second, "has_more"), "true");
  const auto third = page("phone_deal_list_page", next_args(second, 2));
  EXPECT_EQ(refs(third), two_before_one ? "D-0001 " : "D-0002 ");
  EXPECT_EQ(member(third, "has_more"), "false");
  EXPECT_NE(member(third, "next_cursor"), "null");
  const auto after_last = page("phone_deal_list_page", next_args(third, 2));
  EXPECT_EQ(refs(after_last), "");
  EXPECT_EQ(member(after_last, "next_cursor"), "null");

  // A new walk sees the changed and the new deal first.
  EXPECT_EQ(refs(page("phone_deal_list_page", R"("limit":3,"asOfUpdatedAt":"   ")")), "D-0008 D-0004 D-0006 ");
  EXPECT_EQ(refs(page("phone_deal_list_page", R"("limit":0)")), "D-0008 ");
  EXPECT_EQ(member(page("phone_deal_list_page", R"("limit":1,"asOfUpdatedAt":" 2026-03-01T10:03:00.250+00:00 ")"),
                   "scan_as_of"),
            R"("2026-03-01T10:03:00.250+00:00")");
  for (const auto* lone : {R"("limit":2,"beforeId":"x")", R"("limit":2,"beforeUpdatedAt":"x")"})
    EXPECT_EQ(page("phone_deal_list_page", lone),
              "ERR: Invalid parameter name: both keyset cursor fields are required together");
  EXPECT_EQ(refs(page("phone_deal_list_page", R"("limit":2,"beforeUpdatedAt":"","beforeId":"zzz")")), "");
}

TEST_F(DealList, DuePartyAndConsignmentPagesListOnlyWhatTheyPromise) {
  const auto on_account = create(purchase("A1", "account"), "d1");
  now_ += std::chrono::seconds(1);
  const auto held = create(R"({"kind":"purchase","currency":"DZD","party":{"kind":"customer","name":"P","cin":"A1"},)"
                           R"("lines":[{"side":"in","kind":"phone","label":"Phone","value_cents":10000,"qty":1}],)"
                           R"("settlements":[{"direction":"out","method":"cash","amount_cents":6000}],)"
                           R"("holdback":{"amount_cents":4000,"release_after":"2026-04-01","reason":"other"}})",
                           "d2");
  create(purchase("B1"), "d3");
  const auto consigned =
      create(R"({"kind":"consignment","currency":"DZD","party":{"kind":"supplier","name":"S","phone":"0555"},)"
             R"("lines":[{"side":"in","kind":"phone","label":"Pixel","value_cents":0,"qty":1}],"settlements":[],)"
             R"("consignment":{"ask_price_cents":5000,"payout":{"mode":"fixed","owner_amount_cents":4000}}})",
             "d4");
  ASSERT_EQ(member(consigned, "status"), R"("open")") << consigned;

  now_ += std::chrono::seconds(1);
  EXPECT_EQ(refs(page("phone_deal_list_due_page", R"("limit":10)")), "D-0002 D-0001 ");
  EXPECT_EQ(refs(page("phone_deal_list_party_page", R"("partyKey":" phone-customer:cin:A1 ","limit":10)")),
            "D-0002 D-0001 ");
  EXPECT_EQ(refs(page("phone_deal_list_party_page", R"("partyKey":"phone-customer:cin:ZZ","limit":10)")), "");

  const auto active = page("phone_deal_list_active_consignments_page", R"("limit":5)");
  EXPECT_EQ(refs(active), "D-0004 ");
  EXPECT_EQ(member(member(active, "next_cursor"), "before_id"),
            "\"" + text("SELECT id FROM phone_deal_consignments") + "\"");
  EXPECT_EQ(member(active, "scan_as_of"), "<missing>");
  EXPECT_EQ(page("phone_deal_list_active_consignments_page", R"("limit":5,"beforeCreatedAt":"x")"),
            "ERR: Invalid parameter name: both keyset cursor fields are required together");
  call_text("phone_deal_reverse",
            R"({"dealId":")" + id_of(consigned) + R"(","reason":"gone","expectedVersion":1,"idempotencyKey":"r"})");
  EXPECT_EQ(refs(page("phone_deal_list_active_consignments_page", R"("limit":5)")), "");
  (void)on_account;
  (void)held;
}

}  // namespace
}  // namespace pos::test
