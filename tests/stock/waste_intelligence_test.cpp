// The clock is pinned at 2026-03-01 10:00:00 UTC; every time below is UTC.
#include <string>
#include <vector>

#include "stock/waste_test_support.hpp"

namespace pos::test {
namespace {

class WasteFigures : public WasteTest {
 protected:
  void SetUp() override {
    WasteTest::SetUp();
    bo_ = add_user("Bo", "cashier");
    exec("INSERT INTO storage_zones (id, name, kind, sort_order, archived_at) "
         "VALUES ('old-room', 'Old room', 'shelf', 9, '2026-01-01 00:00:00')");
    exec("INSERT INTO suppliers (id, name) VALUES (1, 'Fresh Farm')");
    exec("INSERT INTO suppliers (id, name, deleted_at) VALUES (2, 'Gone Ltd', '2026-01-01 00:00:00')");

    add_product("MILK", "Milk", 10, 199, "Dairy");
    add_product("CHEESE", "Cheese", 2, 300, "Cheese");
    add_product("BREAD", "Bread", 0, 50, "Bakery");
    add_product("SOAP", "Soap", 5, 80, "Household");
    exec("UPDATE products SET expiry_date = '2026-03-05' WHERE barcode = 'CHEESE'");
    exec("UPDATE products SET image_url = 'bread.png' WHERE barcode = 'BREAD'");
    place("MILK", "cold-storage");
    place("CHEESE", "cold-storage");

    l1_ = add_batch("MILK", "L1", 2.5, "2026-03-10", 1, std::nullopt, "2026-02-20");
    l2_ = add_batch("MILK", "L2", 1, "2026-03-03", 2, "freezer", "2026-02-25");
    add_batch("MILK", "L3", 4, "2026-06-01", 1);
    add_batch("MILK", "L0", 0, "2026-01-01", 1);
    add_batch("MILK", "L4", 3);

    const std::string ana = std::to_string(admin_.id), bo = std::to_string(bo_);
    exec("INSERT INTO waste_log (product_barcode, product_name, category, quantity, unit_cost_cents, total_cost_cents,"
         " reason, storage_zone_id, recorded_by, batch_internal_id, recovered_value_cents, recorded_at) VALUES "
         "('MILK', 'Milk 1L', 'Dairy', 2, 150, 300, 'expired', 'cold-storage', " + ana + ", " + std::to_string(l1_) +
         ", 50, '2026-02-28 09:00:00'),"
         // Exactly seven days back: still inside a seven-day window.
         "('MILK', 'Milk', 'Dairy', 1, 0, 0, 'damaged', 'cold-storage', " + ana + ", " + std::to_string(l2_) +
         ", 0, '2026-02-22 10:00:00'),"
         "('BREAD', 'Bread', '  ', 4, 50, 200, 'expired', NULL, NULL, NULL, 0, '2026-02-25 12:00:00'),"
         "('BREAD', 'Bread', 'Bakery', 1, 150, 150, 'theft', 'old-room', " + bo + ", NULL, 0, '2026-02-26 08:00:00'),"
         "('SOAP', 'Soap', 'Household', 1, 0, 0, 'other', NULL, " + ana + ", NULL, 0, '2026-02-27 08:00:00'),"
         // The seven days before: from fourteen days back up to just before seven.
         "('MILK', 'Milk', 'Dairy', 1, 700, 700, 'expired', NULL, NULL, NULL, 0, '2026-02-22 09:59:59'),"
         "('MILK', 'Milk', 'Dairy', 1, 1000, 1000, 'expired', NULL, NULL, NULL, 0, '2026-02-15 10:00:00'),"
         "('MILK', 'Milk', 'Dairy', 1, 5000, 5000, 'expired', NULL, NULL, NULL, 0, '2026-02-15 09:59:59')");

    const auto paid = add_sale("paid", "2026-02-27 10:00:00");
    add_line(paid, "MILK", 3, 300, "pending");
    add_line(paid, "CHEESE", 1, std::nullopt, "served");  // no frozen cost: the product's 300
    add_line(paid, "MILK", 10, 300, "voided");
    add_line(add_sale("pending", "2026-02-27 10:00:00"), "MILK", 5, 100, "pending");
    add_line(add_sale("paid", "2026-02-10 10:00:00"), "MILK", 7, 100, "pending");
  }

  std::int64_t add_sale(const std::string& status, const std::string& at) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO sales (device_id, total_amount, items_count, payment_status, timestamp) "
                                 "VALUES ('till', 0, 1, ?1, ?2)",
                                 {status, at});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  void add_line(std::int64_t sale, const std::string& barcode, std::int64_t quantity,
                std::optional<std::int64_t> cost_cents, const std::string& status) {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
        "cost_price_cents_at_sale, item_status) "
        "VALUES (?1, (SELECT id FROM products WHERE barcode = ?2), ?2, ?2, ?3, 1, 1, ?4, ?5)",
        {sale, barcode, quantity, cost_cents, status});
    ASSERT_TRUE(done) << done.error().message;
  }

  static const json::Value& row_where(const json::Value& rows, std::string_view key, const json::Value& value) {
    static const json::Value kNull;
    for (const auto& row : rows.as_array())
      if (member(row, key) == value) return row;
    ADD_FAILURE() << "no row with " << key << " = " << json::json_value_to_text(value);
    return kNull;
  }

  static json::Value object(std::initializer_list<std::pair<std::string_view, json::Value>> members) {
    return json::Value::object(members);
  }

  std::int64_t bo_ = 0;
  std::int64_t l1_ = 0;
  std::int64_t l2_ = 0;
};

TEST_F(WasteFigures, AWeekOfWasteAgainstSalesStockAndZones) {
  const auto report = call_value("get_waste_intelligence", R"({"windowDays": 7})");
  EXPECT_EQ(member(report, "window_days"), json::Value(7));
  EXPECT_EQ(member(report, "horizon_days"), json::Value(30));
  EXPECT_EQ(member(report, "totals"),
            object({{"entries", 5}, {"quantity", 9.0}, {"cost", 6.5}, {"recovered", 0.5}, {"products", 3}}));
  EXPECT_EQ(member(report, "previous_cost"), json::Value(17.0));
  // Paid, not voided, inside the window: 3 × 300 frozen + 1 × 300 from the product.
  EXPECT_EQ(member(report, "cogs"), json::Value(12.0));

  const auto& reasons = member(report, "by_reason").as_array();
  ASSERT_EQ(reasons.size(), 4u);
  EXPECT_EQ(reasons[0], object({{"reason", "expired"}, {"entries", 2}, {"quantity", 6.0}, {"cost", 5.0}}));
  EXPECT_EQ(reasons[1], object({{"reason", "theft"}, {"entries", 1}, {"quantity", 1.0}, {"cost", 1.5}}));

  // Cheese sold but lost nothing, so it has no row; blank categories group as Uncategorized.
  EXPECT_EQ(member(report, "by_category"),
            json::Value::array({
                object({{"category", "Dairy"}, {"entries", 2}, {"quantity", 3.0}, {"cost", 3.0}, {"cogs", 9.0},
                        {"waste_rate", 0.25}}),
                object({{"category", "Uncategorized"}, {"entries", 1}, {"quantity", 4.0}, {"cost", 2.0},
                        {"cogs", 0.0}, {"waste_rate", 1.0}}),
                object({{"category", "Bakery"}, {"entries", 1}, {"quantity", 1.0}, {"cost", 1.5}, {"cogs", 0.0},
                        {"waste_rate", 1.0}}),
                object({{"category", "Household"}, {"entries", 1}, {"quantity", 1.0}, {"cost", 0.0}, {"cogs", 0.0},
                        {"waste_rate", 0.0}}),
            }));

  std::vector<std::string> days;
  for (const auto& day : member(report, "trend").as_array()) days.push_back(member(day, "date").as_string());
  EXPECT_EQ(days, (std::vector<std::string>{"2026-02-22", "2026-02-25", "2026-02-26", "2026-02-27", "2026-02-28"}));
  EXPECT_EQ(member(report, "trend").as_array().back(),
            object({{"date", "2026-02-28"}, {"cost", 3.0}, {"recovered", 0.5}, {"entries", 1}}));

  // Name and category are those of the product's latest entry.
  const auto& top = member(report, "top_products").as_array();
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0], object({{"barcode", "BREAD"}, {"name", "Bread"}, {"category", "Bakery"}, {"quantity", 5.0},
                            {"cost", 3.5}, {"entries", 2}, {"last_at", "2026-02-26 08:00:00"},
                            {"image_url", "bread.png"}}));
  EXPECT_EQ(top[1], object({{"barcode", "MILK"}, {"name", "Milk 1L"}, {"category", "Dairy"}, {"quantity", 3.0},
                            {"cost", 3.0}, {"entries", 2}, {"last_at", "2026-02-28 09:00:00"},
                            {"image_url", nullptr}}));

  // Archived zones are not listed. The freezer's batch carries its own zone:
  // it is at risk there without being part of the zone's placed stock.
  std::vector<std::string> zone_ids;
  for (const auto& zone : member(report, "zones").as_array()) zone_ids.push_back(member(zone, "id").as_string());
  EXPECT_EQ(zone_ids, (std::vector<std::string>{"sales-floor", "cold-storage", "freezer", "back-stock"}));
  const auto& zones = member(report, "zones");
  // 10 × 199 + 2 × 300 placed; at risk 2.5 × 199 = 497.5 → 498, plus the dated cheese 600.
  EXPECT_EQ(row_where(zones, "id", json::Value("cold-storage")),
            object({{"id", "cold-storage"}, {"name", "Cold Storage"}, {"kind", "fridge"}, {"sort_order", 1},
                    {"target_temp_c", 4.0}, {"product_count", 2}, {"waste_cost", 3.0}, {"waste_entries", 2},
                    {"stock_value", 25.9}, {"at_risk_value", 10.98}}));
  EXPECT_EQ(row_where(zones, "id", json::Value("freezer")),
            object({{"id", "freezer"}, {"name", "Freezer"}, {"kind", "freezer"}, {"sort_order", 2},
                    {"target_temp_c", -18.0}, {"product_count", 0}, {"waste_cost", 0.0}, {"waste_entries", 0},
                    {"stock_value", 0.0}, {"at_risk_value", 1.99}}));
  EXPECT_EQ(member(row_where(zones, "id", json::Value("sales-floor")), "target_temp_c"), json::Value());

  EXPECT_EQ(member(report, "unassigned_products"), json::Value(1));  // the soap

  const auto& employees = member(report, "by_employee");
  ASSERT_EQ(employees.as_array().size(), 3u);
  EXPECT_EQ(employees.as_array()[0],
            object({{"name", "Ana"}, {"user_id", admin_.id}, {"entries", 3}, {"cost", 3.0}, {"recovered", 0.5}}));
  EXPECT_EQ(row_where(employees, "name", json::Value("Unattributed")),
            object({{"name", "Unattributed"}, {"user_id", nullptr}, {"entries", 1}, {"cost", 2.0},
                    {"recovered", 0.0}}));

  // The deleted supplier's batch is left out; shelf life 2026-02-20 to 2026-03-10.
  EXPECT_EQ(member(report, "by_supplier"),
            json::Value::array({object({{"supplier_id", 1}, {"name", "Fresh Farm"}, {"entries", 1}, {"cost", 3.0},
                                        {"avg_shelf_days", 18.0}})}));
}

TEST_F(WasteFigures, WindowAndHorizonAreHeldToTheirRanges) {
  struct Case {
    std::string body;
    std::int64_t window;
    std::int64_t horizon;
    std::int64_t entries;
  };
  const std::vector<Case> cases = {
      {"{}", 30, 30, 8},
      {R"({"windowDays": 0, "horizonDays": 0})", 1, 1, 0},
      {R"({"windowDays": -5, "horizonDays": 400})", 1, 365, 0},
      {R"({"windowDays": 5000, "horizonDays": 365})", 3650, 365, 8},
  };
  for (const auto& c : cases) {
    const auto report = call_value("get_waste_intelligence", c.body);
    EXPECT_EQ(member(report, "window_days"), json::Value(c.window)) << c.body;
    EXPECT_EQ(member(report, "horizon_days"), json::Value(c.horizon)) << c.body;
    EXPECT_EQ(member(member(report, "totals"), "entries"), json::Value(c.entries)) << c.body;
  }
  // A one-day horizon leaves out the cheese dated four days ahead and the
  // batches further out; the freezer's batch two days ahead is out as well.
  const auto report = call_value("get_waste_intelligence", R"({"horizonDays": 1})");
  EXPECT_EQ(member(row_where(member(report, "zones"), "id", json::Value("cold-storage")), "at_risk_value"),
            json::Value(0.0));
  session_.clear();
  EXPECT_EQ(call_text("get_waste_intelligence"), "Authentication required");
}

TEST_F(WasteFigures, TheDossierGathersOneProductsLosses) {
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
       "INSERT INTO waste_log (product_barcode, product_name, quantity, unit_cost_cents, total_cost_cents, reason, "
       "recorded_at) SELECT 'MILK', 'Milk', 1, 0, 0, 'bulk', datetime('2025-01-01', '+' || i || ' hours') FROM n");
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
       "INSERT INTO inventory_adjustments (adjustment_id, barcode, product_name, reason, quantity_before, "
       "quantity_change, quantity_after, cost_impact, cost_impact_cents, adjusted_by, created_at) "
       "SELECT 'adj-' || i, 'MILK', 'Milk', 'counted', 10, -3, 7, -5.97, -597, NULL, "
       "datetime('2026-01-01', '+' || i || ' hours') FROM n");
  // 45 more units in the last 90 days (55 with the fixture's paid lines); a
  // voided line, an unpaid sale and a sale older than 90 days do not count.
  const auto recent = add_sale("paid", "2026-02-01 10:00:00");
  add_line(recent, "MILK", 45, 100, "pending");
  add_line(recent, "MILK", 100, 100, "voided");
  add_line(add_sale("paid", "2025-11-01 10:00:00"), "MILK", 500, 100, "pending");

  const auto dossier = call_value("get_product_waste_dossier", R"({"barcode": "MILK"})");
  EXPECT_EQ(member(dossier, "barcode"), json::Value("MILK"));
  const auto& events = member(dossier, "events").as_array();
  ASSERT_EQ(events.size(), 100u);
  EXPECT_EQ(member(events[0], "recorded_at"), json::Value("2026-02-28 09:00:00"));
  EXPECT_EQ(member(events[0], "batch_id"), json::Value("L1"));

  std::vector<std::string> codes;
  for (const auto& batch : member(dossier, "batches").as_array()) codes.push_back(member(batch, "batch_id").as_string());
  // In stock first, undated before dated, then by expiry; the empty batch last.
  EXPECT_EQ(codes, (std::vector<std::string>{"L4", "L2", "L1", "L3", "L0"}));
  const auto& batches = member(dossier, "batches");
  EXPECT_EQ(row_where(batches, "batch_id", json::Value("L2")),
            object({{"batch_internal_id", l2_}, {"batch_id", "L2"}, {"expiry_date", "2026-03-03"}, {"quantity", 1.0},
                    {"received_date", "2026-02-25"}, {"supplier_name", "Gone Ltd"}, {"zone_id", "freezer"},
                    {"zone_name", "Freezer"}, {"notes", nullptr}}));
  EXPECT_EQ(member(row_where(batches, "batch_id", json::Value("L1")), "zone_name"), json::Value("Cold Storage"));

  const auto& adjustments = member(dossier, "adjustments").as_array();
  ASSERT_EQ(adjustments.size(), 50u);
  EXPECT_EQ(adjustments[0], object({{"adjustment_id", "adj-60"}, {"reason", "counted"}, {"reason_details", ""},
                                    {"quantity_before", 10.0}, {"quantity_change", -3.0}, {"quantity_after", 7.0},
                                    {"cost_impact", -5.97}, {"adjusted_by", nullptr},
                                    {"created_at", "2026-01-03 12:00:00"}}));
  EXPECT_EQ(member(dossier, "daily_sales_rate"), json::Value(0.611));  // 55 / 90

  const auto cheese = call_value("get_product_waste_dossier", R"({"barcode": "CHEESE"})");
  EXPECT_EQ(member(cheese, "daily_sales_rate"), json::Value(0.011));  // one unit: 11.1 thousandths
  EXPECT_EQ(call_value("get_product_waste_dossier", R"({"barcode": "NOPE"})"),
            object({{"adjustments", json::Array{}}, {"barcode", "NOPE"}, {"batches", json::Array{}},
                    {"daily_sales_rate", 0.0}, {"events", json::Array{}}}));

  // A row that cannot be read fails the dossier instead of hiding in an empty list.
  exec("INSERT INTO inventory_adjustments (adjustment_id, barcode, product_name, reason, quantity_before, "
       "quantity_change, quantity_after) VALUES ('bad', 'MILK', 'Milk', 'counted', 'ten', 0, 0)");
  const auto failed = call_text("get_product_waste_dossier", R"({"barcode": "MILK"})");
  EXPECT_TRUE(failed.starts_with("Invalid column type")) << failed;
}

}  // namespace
}  // namespace pos::test
