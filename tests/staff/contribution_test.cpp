// Role contribution over a window: the unit of good work of each role kind.
#include "staff/contribution.hpp"

#include <gtest/gtest.h>

#include <string>

#include "performance_test_support.hpp"

namespace pos::test {
namespace {

using staff::ContributionRecord;

constexpr const char* kStart = "2026-03-01T00:00:00+00:00";
constexpr const char* kEnd = "2026-03-01T23:59:59.999999999+00:00";

class ContributionTest : public PerformanceTest {
 protected:
  ContributionRecord contribution(std::int64_t user, const std::string& role, double hours, double sales = 0,
                                  std::int64_t count = 0) {
    return staff::compute_contribution(*db_, user, role, kStart, kEnd, hours, sales, count);
  }
  std::string text(const ContributionRecord& c) { return json::to_text(c); }
};

TEST_F(ContributionTest, RolesWithoutQueriesMeasureTheCallersSales) {
  const auto u = add_user("u", "cashier");
  EXPECT_EQ(text(contribution(u, "cashier", 4, 120, 3)),
            R"({"kind":"sales","value_total":120.0,"unit_count":3,"unit_label":"sales","units_per_hour":0.75,)"
            R"("value_per_hour":30.0,"value_is_meaningful":true})");
  // Unknown roles, a stored kind in other letter case or a custom text: sales.
  exec("INSERT INTO roles (key, label, contribution_kind) VALUES ('odd', 'Odd', 'Team'), "
       "('custom', 'Custom', 'bananas')");
  for (const char* role : {"no_such_role", "odd", "custom"}) {
    EXPECT_EQ(text(contribution(u, role, 0, 9.5, 1)),
              R"({"kind":"sales","value_total":9.5,"unit_count":1,"unit_label":"sales","units_per_hour":null,)"
              R"("value_per_hour":null,"value_is_meaningful":true})")
        << role;
  }
  EXPECT_EQ(staff::contribution_kind_for_role(*db_, "odd"), "Team");  // as stored, unchecked
  EXPECT_EQ(staff::contribution_kind_for_role(*db_, "technician"), "service_orders");
  // A stored kind overrides the catalogue.
  exec("UPDATE roles SET contribution_kind = 'team' WHERE key = 'cashier'");
  EXPECT_EQ(contribution(u, "cashier", 0, 5, 1).kind, "team");
}

TEST_F(ContributionTest, TeamCountsActiveReportsAndAddsAllReportsPaidSales) {
  const auto boss = add_user("boss", "manager");
  const auto gone = add_user("gone", "cashier", false);
  exec("UPDATE users SET reports_to = " + std::to_string(boss) + " WHERE id = " + std::to_string(gone));
  // Only inactive reports: no members, own sales only.
  ContributionRecord c = contribution(boss, "manager", 0, 10, 1);
  EXPECT_EQ(c.unit_count, 0);
  EXPECT_EQ(c.value_total, 10.0);

  const auto ann = add_user("ann", "cashier");
  exec("UPDATE users SET reports_to = " + std::to_string(boss) + " WHERE id = " + std::to_string(ann));
  sale(gone, "2026-03-01 09:00:00", 100);                      // inactive report, still counted
  sale(ann, "2026-03-01T23:59:59.999999999+00:00", 20, std::nullopt);  // at the very end, no status
  sale(ann, "2026-03-01 10:00:00", 500, "refunded");
  sale(ann, "2026-03-01 10:00:00", 600, "unpaid");
  sale(ann, "2026-03-02 00:00:00", 700);
  c = contribution(boss, "manager", 2, 10, 1);
  EXPECT_EQ(text(c), R"({"kind":"team","value_total":130.0,"unit_count":1,"unit_label":"team members",)"
                     R"("units_per_hour":0.5,"value_per_hour":65.0,"value_is_meaningful":true})");
}

TEST_F(ContributionTest, RepairsTablesAndStockMovementsComeFromTheirTables) {
  const auto tech = add_user("tech", "technician");
  const auto waiter = add_user("waiter", "waiter");
  const auto keeper = add_user("keeper", "warehouse");
  const std::string t = std::to_string(tech), w = std::to_string(waiter), k = std::to_string(keeper);
  exec("INSERT INTO service_orders (ticket_number, customer_name, item_name, received_at, assigned_user_id, "
       "completed_at, final_cost, labor_cost) VALUES "
       "(1, 'c', 'i', 'x', " + t + ", '2026-03-01 09:00:00', 0, 30),"          // final 0: labour
       "(2, 'c', 'i', 'x', " + t + ", '2026-03-01T10:00:00+00:00', NULL, 20),"  // no final: labour
       "(3, 'c', 'i', 'x', " + t + ", '2026-03-01 11:00:00', 100, 5),"
       "(4, 'c', 'i', 'x', " + t + ", '2026-03-01 12:00:00', 50, 5),"
       "(5, 'c', 'i', 'x', " + t + ", NULL, 999, 5),"                           // not completed
       "(6, 'c', 'i', 'x', " + t + ", '2026-02-28 12:00:00', 999, 5)");
  EXPECT_EQ(text(contribution(tech, "technician", 8)),
            R"({"kind":"service_orders","value_total":200.0,"unit_count":4,"unit_label":"repairs",)"
            R"("units_per_hour":0.5,"value_per_hour":25.0,"value_is_meaningful":true})");

  exec("INSERT INTO floors (id, name) VALUES (1, 'main');"
       "INSERT INTO floor_tables (id, number, floor_id) VALUES (1, 1, 1);"
       "INSERT INTO restaurant_orders (id, public_id, total_cents, payment_status, deleted_at) VALUES "
       "(1, 'o1', 2550, 'paid', NULL), (2, 'o2', 1000, 'void', NULL), (3, 'o3', 4000, 'paid', '2026-03-01'),"
       "(4, 'o4', 1450, 'unpaid', '');"
       "INSERT INTO table_sessions (table_id, restaurant_order_id, server_id, closed_at) VALUES "
       "(1, 1, " + w + ", '2026-03-01 12:00:00'), (1, 2, " + w + ", '2026-03-01 13:00:00'),"
       "(1, 3, " + w + ", '2026-03-01 14:00:00'), (1, NULL, " + w + ", '2026-03-01 15:00:00'),"
       "(1, 4, " + w + ", '2026-03-01 16:00:00'), (1, 1, " + w + ", NULL)");
  EXPECT_EQ(text(contribution(waiter, "waiter", 0)),
            R"({"kind":"table_service","value_total":40.0,"unit_count":5,"unit_label":"tables",)"
            R"("units_per_hour":null,"value_per_hour":null,"value_is_meaningful":true})");

  exec("INSERT INTO inventory_adjustments (adjustment_id, barcode, product_name, reason, quantity_before, "
       "quantity_change, quantity_after, adjusted_by_user_id, created_at) VALUES "
       "('a1', 'b', 'p', 'r', 1, 1, 2, " + k + ", '2026-03-01 08:00:00'),"
       "('a2', 'b', 'p', 'r', 1, 1, 2, " + k + ", '2026-03-01T09:00:00+00:00'),"
       "('a3', 'b', 'p', 'r', 1, 1, 2, " + k + ", '2026-03-01 23:59:59'),"
       "('a4', 'b', 'p', 'r', 1, 1, 2, " + k + ", '2026-02-28 23:59:59');"
       "INSERT INTO stock_takes (session_id, name, started_at, completed_at, counted_products, "
       "started_by_user_id) VALUES "
       "('s1', 'n', '2026-03-01T07:00:00+00:00', '', 40, " + k + "),"          // placed by its start
       "('s2', 'n', '2026-02-28T07:00:00+00:00', '2026-03-02 07:00:00', 500, " + k + ")");
  const ContributionRecord stock = contribution(keeper, "warehouse", 8);
  EXPECT_EQ(text(stock), R"({"kind":"stock_movements","value_total":0.0,"unit_count":43,)"
                         R"("unit_label":"stock movements","units_per_hour":5.375,"value_per_hour":null,)"
                         R"("value_is_meaningful":false})");
  EXPECT_EQ(staff::contribution_score(stock), 43.0);
}

// A record's figures never pass zeros off as real ones; the lenient form, used
// for peers and the previous window, degrades to them.
TEST_F(ContributionTest, AFailedQueryFailsTheRecordButNotTheLenientForm) {
  const auto tech = sign_in("tech", "technician");
  grant(tech.id, "accounts.view_others");
  exec("DROP TABLE service_orders");
  const ContributionRecord c = contribution(tech.id, "technician", 8);
  EXPECT_EQ(c.unit_count, 0);
  EXPECT_EQ(c.value_total, 0.0);
  EXPECT_EQ(c.units_per_hour, 0.0);
  EXPECT_EQ(call_text("get_performance_snapshot", R"({"userId":)" + std::to_string(tech.id) + R"(,"period":"today"})"),
            "ERR: Failed to compute contribution: no such table: service_orders");
  EXPECT_EQ(call_text("get_team_performance", R"({"period":{"kind":"today"}})"),
            "ERR: Failed to compute contribution: no such table: service_orders");
}

}  // namespace
}  // namespace pos::test
