// The ledger page with its two-part cursor and literal search, and the
// programme's figures over the last 30 days and the 30 before.
#include <gtest/gtest.h>

#include "customers/loyalty_records.hpp"
#include "customers/loyalty_report_store.hpp"
#include "loyalty_test_support.hpp"

namespace pos::test {
namespace {

class LoyaltyReports : public LoyaltyTest {
 protected:
  static customers::LoyaltyPageQuery query_of(std::optional<std::string> customer, std::optional<std::string> search,
                                              std::int64_t limit, std::optional<std::string> before_created_at = {},
                                              std::optional<std::string> before_id = {}) {
    return {std::move(customer), std::move(search), limit, std::move(before_created_at), std::move(before_id)};
  }
  customers::LoyaltyTransactionPage page(const customers::LoyaltyPageQuery& query) {
    auto result = customers::db_loyalty_transaction_page(*db_, query);
    EXPECT_TRUE(result) << result.error().message;
    return result.value_or(customers::LoyaltyTransactionPage{});
  }
  static std::string ids(const customers::LoyaltyTransactionPage& p) {
    std::string out;
    for (const auto& row : p.transactions) out += (out.empty() ? "" : ",") + row.id;
    return out;
  }
};

TEST_F(LoyaltyReports, PagesWalkTheLedgerNewestFirstWithoutGapsOrRepeats) {
  add_customer("C-1", "Amina", 0);
  add_customer("C-2", "Bilal", 0);
  add_ledger_row("t1", "C-1", "earn", 10, 10, "2026-01-01T10:00:00+00:00");
  add_ledger_row("t2", "C-1", "bonus", 5, 15, "2026-01-02T10:00:00+00:00");
  add_ledger_row("t3a", "C-1", "earn", 5, 20, "2026-01-03T10:00:00+00:00");
  add_ledger_row("t3b", "C-1", "redeem", -5, 15, "2026-01-03T10:00:00+00:00");  // same time: id decides
  add_ledger_row("t4", "C-1", "earn", 1, 16, "2026-01-04T10:00:00+00:00");
  add_ledger_row("x1", "C-2", "earn", 1, 1, "2026-01-05T10:00:00+00:00");

  customers::LoyaltyPageQuery query = query_of(" C-1 ", std::nullopt, 2);
  std::vector<std::string> pages;
  for (int i = 0; i < 5; ++i) {
    const auto p = page(query);
    EXPECT_EQ(p.total_matching, 5);
    pages.push_back(ids(p));
    if (!p.next_before_id) {
      EXPECT_FALSE(p.next_before_created_at);
      break;
    }
    query.before_created_at = p.next_before_created_at;
    query.before_id = p.next_before_id;
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"t4,t3b", "t3a,t2", "t1"}));

  // Exactly as many rows as the limit: one page, no cursor.
  const auto whole = page(query_of("C-2", std::nullopt, 1));
  EXPECT_EQ(ids(whole), "x1");
  EXPECT_FALSE(whole.next_before_id);
  // Limits are held within 1..200; an unknown customer gives an empty page.
  EXPECT_EQ(page(query_of(std::nullopt, std::nullopt, 0)).transactions.size(), 1u);
  EXPECT_EQ(page(query_of(std::nullopt, std::nullopt, -4)).transactions.size(), 1u);
  EXPECT_EQ(page(query_of(std::nullopt, std::nullopt, 1000)).transactions.size(), 6u);
  EXPECT_EQ(page(query_of("nobody", std::nullopt, 10)).total_matching, 0);
  // Both cursor halves given empty: nothing sorts before them.
  EXPECT_TRUE(page(query_of(std::nullopt, std::nullopt, 10, "", "")).transactions.empty());
}

TEST_F(LoyaltyReports, SearchMatchesLiterallyAndTheCommandChecksItsArguments) {
  add_customer("C-1", "Amina", 0);
  add_ledger_row("r1", "C-1", "bonus", 1, 1, "2026-01-01T10:00:00+00:00", "Promo 50% off");
  add_ledger_row("r2", "C-1", "bonus", 1, 2, "2026-01-02T10:00:00+00:00", "Promo 500 points");
  add_ledger_row("r3", "C-1", "bonus", 1, 3, "2026-01-03T10:00:00+00:00", "code axb");
  add_ledger_row("r4", "C-1", "earn", 1, 4, "2026-01-04T10:00:00+00:00", "Sale #4");
  struct Case {
    const char* search;
    const char* ids;
  };
  const Case cases[] = {{"50%", "r1"}, {"a_b", ""}, {"EARN", "r4"}, {"   ", "r4,r3,r2,r1"}, {"amina", "r4,r3,r2,r1"},
                        {"\\", ""}};
  for (const auto& c : cases) EXPECT_EQ(ids(page(query_of(std::nullopt, c.search, 10))), c.ids) << c.search;

  EXPECT_EQ(call_text("loyalty_transaction_page", R"({"limit":10,"beforeCreatedAt":"2026"})"),
            "ERR: Invalid parameter name: Both loyalty cursor fields are required");
  EXPECT_EQ(call_text("loyalty_transaction_page", R"({"search":"x"})").rfind("ERR: invalid args `limit`", 0), 0u);
  EXPECT_EQ(call_text("loyalty_transaction_page", R"({"limit":1,"customerId":null})"),
            R"({"transactions":[{"id":"r4","customer_id":"C-1","customer_name":"Amina","type":"earn","points":1,)"
            R"("balance_after":4,"reference":"Sale #4","sale_id":null,"reward_id":null,)"
            R"("created_at":"2026-01-04T10:00:00+00:00","created_by":"Seed"}],)"
            R"("next_before_created_at":"2026-01-04T10:00:00+00:00","next_before_id":"r4","total_matching":4})");
  const auto clerk = sign_in("Clerk", "cashier");
  set_override(clerk.id, "loyalty", false);
  EXPECT_EQ(call_text("loyalty_transaction_page", R"({"limit":1})"), "ERR: Permission denied: loyalty");
  EXPECT_EQ(call_text("loyalty_analytics_summary", "{}"), "ERR: Permission denied: loyalty");
}

TEST_F(LoyaltyReports, FiguresCompareTheLastThirtyDaysWithTheThirtyBefore) {
  EXPECT_EQ(call_text("loyalty_analytics_summary", "{}"),
            R"({"earned":0,"bonus":0,"redeemed":0,"expired":0,"recent_earned":0,"recent_redeemed":0,)"
            R"("previous_earned":0,"active_members":0,"prior_members":0,"retained_members":0,)"
            R"("daily_activity":[],"customer_activity":[]})");

  // Now is 2026-03-01T10:00:00.250Z.
  add_customer("A", "Amina", 0);
  add_customer("B", "Bilal", 0);
  add_customer("C", "Chadia", 0);
  add_ledger_row("c1", "C", "earn", 1, 1, "2025-12-01T10:00:00+00:00");                 // before both windows
  add_ledger_row("a1", "A", "earn", 100, 100, "2026-02-19T10:00:00+00:00");             // 10 days ago
  add_ledger_row("a2", "A", "redeem", -40, 60, "2026-02-19 12:00:00");                  // database time form
  add_ledger_row("a3", "A", "earn", 30, 90, "2026-01-20T10:00:00+00:00");               // 40 days ago
  add_ledger_row("b1", "B", "earn", 20, 20, "2026-01-15T10:00:00+00:00");               // 45 days ago
  add_ledger_row("b2", "B", "bonus", 7, 27, "2026-01-30T10:00:00.250+00:00");           // exactly 30 days: recent
  add_ledger_row("b3", "B", "expire", -5, 22, "2025-06-01T00:00:00+00:00");
  add_ledger_row("b4", "B", "bonus", 3, 25, "2026-03-01T10:00:00.250+00:00");           // now: outside

  const auto stats = customers::db_loyalty_analytics_summary(*db_, kPinnedNow);
  ASSERT_TRUE(stats) << stats.error().message;
  EXPECT_EQ(stats->earned, 151);
  EXPECT_EQ(stats->bonus, 10);
  EXPECT_EQ(stats->redeemed, 40);
  EXPECT_EQ(stats->expired, 5);
  EXPECT_EQ(stats->recent_earned, 107);
  EXPECT_EQ(stats->recent_redeemed, 40);
  EXPECT_EQ(stats->previous_earned, 50);
  EXPECT_EQ(stats->active_members, 2);
  EXPECT_EQ(stats->prior_members, 2);
  EXPECT_EQ(stats->retained_members, 2);  // both had rows in each window
  ASSERT_EQ(stats->daily_activity.size(), 2u);
  EXPECT_EQ(stats->daily_activity[0].date, "2026-01-30");
  EXPECT_EQ(stats->daily_activity[1].date, "2026-02-19");
  EXPECT_EQ(stats->daily_activity[1].earned, 100);
  EXPECT_EQ(stats->daily_activity[1].redeemed, 40);
  ASSERT_EQ(stats->customer_activity.size(), 3u);
  for (const auto& activity : stats->customer_activity) {
    const auto expected = activity.customer_id == "A"   ? "2026-02-19T12:00:00Z"
                          : activity.customer_id == "B" ? "2026-03-01T10:00:00Z"
                                                        : "2025-12-01T10:00:00Z";
    EXPECT_EQ(activity.last_activity_at, expected);
  }
}

}  // namespace
}  // namespace pos::test
