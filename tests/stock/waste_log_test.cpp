#include <string>
#include <vector>

#include "stock/waste_test_support.hpp"

namespace pos::test {
namespace {

class WasteLog : public WasteTest {};

TEST_F(WasteLog, RecordingTakesStockOffAndDeletingGivesBackExactlyThat) {
  add_product("MILK", "Milk", 1, 150, "Dairy");
  place("MILK", "cold-storage");
  const auto batch = add_batch("MILK", "L-7", 5);

  // The caller names another recorder: the signed-in user is kept instead.
  const auto id = call_value("add_waste_entry",
                             R"({"entry": {"product_barcode": "MILK", "product_name": "Milk", "category": "Dairy",
                                 "quantity": 2.5, "unit_cost": 1.25, "reason": "expired", "notes": "smelly",
                                 "batch_internal_id": )" + std::to_string(batch) +
                                 R"(, "recorded_by_id": 999, "recovered_value": 0.5,
                                 "photo_path": "/p/x.png"}})");
  ASSERT_TRUE(id.is_integer());
  // 2.5 rounds to 3 units, but the count stops at 0; the batch loses 2.5.
  EXPECT_EQ(stock_of("MILK"), 0);
  EXPECT_DOUBLE_EQ(batch_quantity(batch), 2.5);

  const auto entries = call_value("get_waste_entries");
  ASSERT_EQ(entries.as_array().size(), 1u);
  const auto& entry = entries.as_array()[0];
  EXPECT_EQ(member(entry, "id"), id);
  EXPECT_EQ(member(entry, "unit_cost_cents"), json::Value(125));
  EXPECT_EQ(member(entry, "total_cost_cents"), json::Value(313));  // 312.5 rounded away from zero
  EXPECT_EQ(member(entry, "recovered_value_cents"), json::Value(50));
  EXPECT_EQ(member(entry, "recorded_by_id"), json::Value(admin_.id));
  EXPECT_EQ(member(entry, "recorded_by"), json::Value("Ana"));
  EXPECT_EQ(member(entry, "storage_zone_id"), json::Value("cold-storage"));  // the product's placement
  EXPECT_EQ(member(entry, "storage_zone_name"), json::Value("Cold Storage"));
  EXPECT_EQ(member(entry, "batch_id"), json::Value("L-7"));
  EXPECT_EQ(member(entry, "batch_internal_id"), json::Value(batch));
  EXPECT_EQ(member(entry, "photo_path"), json::Value("/p/x.png"));
  EXPECT_EQ(member(entry, "quantity"), json::Value(2.5));

  // Deleting answers the entry as it was and gives back the one unit and the
  // 2.5 that really left, not the three units the rounding asked for.
  const auto body = R"({"entryId": )" + std::to_string(id.as_uint()) + "}";
  EXPECT_EQ(call_value("delete_waste_entry", body), entry);
  EXPECT_EQ(stock_of("MILK"), 1);
  EXPECT_DOUBLE_EQ(batch_quantity(batch), 5);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM waste_log"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM waste_stock_taken"), 0);
  // A second delete finds nothing and changes nothing.
  EXPECT_EQ(call_text("delete_waste_entry", body), "<ok: null>");
  EXPECT_EQ(stock_of("MILK"), 1);
}

TEST_F(WasteLog, OlderEntriesGiveBackTheirRecordedQuantity) {
  add_product("EGG", "Eggs", 4);
  const auto batch = add_batch("EGG", "E-1", 1);
  // Recorded before the amounts taken off were kept beside each entry.
  exec("INSERT INTO waste_log (product_barcode, product_name, quantity, unit_cost_cents, total_cost_cents, reason, "
       "batch_internal_id) VALUES ('EGG', 'Eggs', 2.5, 0, 0, 'broken', " + std::to_string(batch) + ")");
  const auto id = scalar_int("SELECT MAX(id) FROM waste_log");
  call_value("delete_waste_entry", R"({"entryId": )" + std::to_string(id) + "}");
  EXPECT_EQ(stock_of("EGG"), 7);  // + ROUND(2.5) = 3
  EXPECT_DOUBLE_EQ(batch_quantity(batch), 3.5);

  // A batch whose row now names another product keeps its quantity.
  exec("INSERT INTO waste_log (product_barcode, product_name, quantity, unit_cost_cents, total_cost_cents, reason, "
       "batch_internal_id) VALUES ('OTHER', 'Other', 1, 0, 0, 'broken', " + std::to_string(batch) + ")");
  call_value("delete_waste_entry", R"({"entryId": )" + std::to_string(scalar_int("SELECT MAX(id) FROM waste_log")) + "}");
  EXPECT_DOUBLE_EQ(batch_quantity(batch), 3.5);
}

TEST_F(WasteLog, RefusalsLeaveNothingBehind) {
  add_product("MILK", "Milk", 10);
  add_product("BREAD", "Bread", 10);
  const auto batch = add_batch("MILK", "L-1", 5);
  const auto bread_batch = add_batch("BREAD", "B-1", 5);
  const std::string b = std::to_string(batch);
  struct Case {
    std::string entry;
    std::string error;
  };
  const std::vector<Case> cases = {
      {R"({"product_name": "Milk", "quantity": 1})", "Waste entry requires a product"},
      {R"({"product_barcode": "", "quantity": 1})", "Waste entry requires a product"},
      {R"(["MILK", 1])", "Waste entry requires a product"},
      {R"("MILK")", "Waste entry requires a product"},
      {R"({"product_barcode": "MILK"})", "Waste quantity must be a positive number"},
      {R"({"product_barcode": "MILK", "quantity": 0})", "Waste quantity must be a positive number"},
      {R"({"product_barcode": "MILK", "quantity": -2})", "Waste quantity must be a positive number"},
      {R"({"product_barcode": "MILK", "quantity": "2"})", "Waste quantity must be a positive number"},
      {R"({"product_barcode": "MILK", "quantity": 1, "batch_internal_id": 9999})", "Batch not found"},
      {R"({"product_barcode": "MILK", "quantity": 1, "batch_internal_id": )" + std::to_string(bread_batch) + "}",
       "Batch belongs to another product"},
      {R"({"product_barcode": "milk", "quantity": 1, "batch_internal_id": )" + b + "}",
       "Batch belongs to another product"},
      {R"({"product_barcode": "MILK", "quantity": 5.00001, "batch_internal_id": )" + b + "}",
       "This batch does not hold that many units"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call_text("add_waste_entry", R"({"entry": )" + c.entry + "}"), c.error) << c.entry;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM waste_log"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM waste_stock_taken"), 0);
  EXPECT_EQ(stock_of("MILK"), 10);
  EXPECT_DOUBLE_EQ(batch_quantity(batch), 5);

  // Within a billionth of the batch is accepted.
  EXPECT_NE(call_text("add_waste_entry",
                      R"({"entry": {"product_barcode": "MILK", "quantity": 5.0000000005, "batch_internal_id": )" + b +
                          "}}")
                .find("<ok:"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(batch_quantity(batch), 0);
}

TEST_F(WasteLog, CashiersRecordButOnlyManagersDelete) {
  add_product("MILK", "Milk", 10);
  const auto cashier = sign_in("Cy", "cashier");
  const auto id = call_value("add_waste_entry", R"({"entry": {"product_barcode": "MILK", "quantity": 1}})");
  EXPECT_EQ(scalar_int("SELECT recorded_by FROM waste_log"), cashier.id);
  const auto refused = call_text("delete_waste_entry", R"({"entryId": )" + std::to_string(id.as_uint()) + "}");
  EXPECT_TRUE(refused.starts_with("Permission denied")) << refused;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM waste_log"), 1);
  EXPECT_EQ(stock_of("MILK"), 9);
  // An argument of the wrong type is refused before the guard.
  EXPECT_NE(call_text("delete_waste_entry", R"({"entryId": "1"})").find("invalid args `entryId`"), std::string::npos);
  session_.clear();
  EXPECT_EQ(call_text("get_waste_entries"), "Authentication required");
}

TEST_F(WasteLog, EntryKeysFallBackToTheirDefaults) {
  add_product("MILK", "Milk", 10);
  add_product("LOOSE", "Loose", 10);
  place("MILK", "cold-storage");
  const auto batch = add_batch("MILK", "L-1", 5);
  struct Case {
    std::string entry;
    std::string key;
    json::Value stored;
  };
  const std::vector<Case> cases = {
      {R"({"product_barcode": "MILK", "quantity": 3})", "unit_cost_cents", json::Value(0)},
      {R"({"product_barcode": "MILK", "quantity": 3})", "reason", json::Value("other")},
      {R"({"product_barcode": "MILK", "quantity": 3, "reason": ""})", "reason", json::Value("")},
      {R"({"product_barcode": "MILK", "quantity": 3, "unit_cost": 1.25})", "total_cost_cents", json::Value(375)},
      {R"({"product_barcode": "MILK", "quantity": 1, "recovered_value": -4})", "recovered_value_cents", json::Value(0)},
      {R"({"product_barcode": "MILK", "quantity": 1, "storage_zone_id": ""})", "storage_zone_id",
       json::Value("cold-storage")},
      {R"({"product_barcode": "MILK", "quantity": 1, "storage_zone_id": "nowhere"})", "storage_zone_id",
       json::Value("nowhere")},
      {R"({"product_barcode": "LOOSE", "quantity": 1})", "storage_zone_id", json::Value()},
      {R"({"product_barcode": "MILK", "quantity": 1, "category": 7})", "category", json::Value()},
      {R"({"product_barcode": "MILK", "quantity": 1, "batch_internal_id": 0})", "batch_internal_id", json::Value()},
      {R"({"product_barcode": "MILK", "quantity": 1, "batch_internal_id": -3})", "batch_internal_id", json::Value()},
      {R"({"product_barcode": "MILK", "quantity": 1, "batch_internal_id": )" + std::to_string(batch) + ".0}",
       "batch_internal_id", json::Value()},
  };
  for (const auto& c : cases) {
    const auto id = call_value("add_waste_entry", R"({"entry": )" + c.entry + "}");
    const auto entry = call_value("delete_waste_entry", R"({"entryId": )" + std::to_string(id.as_uint()) + "}");
    EXPECT_EQ(member(entry, c.key), c.stored) << c.entry;
  }
  // None of those touched the batch; the product counts came back whole.
  EXPECT_DOUBLE_EQ(batch_quantity(batch), 5);
  EXPECT_EQ(stock_of("MILK"), 10);
  EXPECT_EQ(stock_of("LOOSE"), 10);

  // 0.4 of a unit leaves the whole count alone but comes off the batch.
  call_value("add_waste_entry",
             R"({"entry": {"product_barcode": "MILK", "quantity": 0.4, "batch_internal_id": )" + std::to_string(batch) +
                 "}}");
  EXPECT_EQ(stock_of("MILK"), 10);
  EXPECT_DOUBLE_EQ(batch_quantity(batch), 4.6);
  // A product nobody stocks is written off without error.
  EXPECT_NE(call_text("add_waste_entry", R"({"entry": {"product_barcode": "GHOST", "quantity": 2}})").find("<ok:"),
            std::string::npos);
}

class WasteLogPages : public WasteTest {
 protected:
  void SetUp() override {
    WasteTest::SetUp();
    add_product("YOG", "Yogurt", 10, 100, "Dairy");
    add_product("BRD", "Bread", 10, 100, "Bakery");
    const auto batch = add_batch("BRD", "YOG-LOT", 5);
    const auto yogi = add_user("Yogi", "cashier");
    // id, barcode, name, reason, zone, recorder, batch, recorded_at
    exec("INSERT INTO waste_log (product_barcode, product_name, category, quantity, unit_cost_cents, total_cost_cents,"
         " reason, storage_zone_id, recorded_by, batch_internal_id, recorded_at) VALUES "
         "('YOG', 'Yogurt', 'Dairy', 1, 100, 100, 'expired', 'cold-storage', NULL, NULL, '2025-03-02 08:00:00'),"
         "('BRD', 'Bread', 'Bakery', 1, 100, 100, 'damaged', NULL, " + std::to_string(yogi) +
         ", NULL, '2025-03-31 12:00:00'),"
         "('BRD', 'Bread', 'Bakery', 1, 100, 100, 'damaged', 'freezer', NULL, " + std::to_string(batch) +
         ", '2025-04-01 09:00:00'),"
         "('BRD', 'Bread', 'Bakery', 1, 100, 100, 'expired', 'back-stock', NULL, NULL, '2025-04-02 09:00:00')");
    exec("UPDATE storage_zones SET name = 'Yoghurt shelf' WHERE id = 'back-stock'");
  }

  // The recording times of a page's entries, in answer order, and its total.
  std::pair<std::vector<std::string>, std::int64_t> page(const std::string& body) {
    const auto answer = call_value("get_waste_entries_page", body);
    std::vector<std::string> times;
    for (const auto& entry : member(answer, "entries").as_array())
      times.push_back(member(entry, "recorded_at").as_string());
    return {times, member(answer, "total").get_i64().value_or(-1)};
  }
};

TEST_F(WasteLogPages, FiltersCountEveryMatchAndPagesAreClamped) {
  using Times = std::vector<std::string>;
  const std::string d1 = "2025-03-02 08:00:00", d2 = "2025-03-31 12:00:00", d3 = "2025-04-01 09:00:00",
                    d4 = "2025-04-02 09:00:00";
  struct Case {
    std::string body;
    Times times;
    std::int64_t total;
  };
  const std::vector<Case> cases = {
      {"{}", {d4, d3, d2, d1}, 4},
      {R"({"limit": 0})", {d4}, 4},
      {R"({"limit": 2, "offset": -3})", {d4, d3}, 4},
      {R"({"limit": 2, "offset": 3})", {d1}, 4},
      {R"({"reason": "all"})", {d4, d3, d2, d1}, 4},
      {R"({"reason": "damaged"})", {d3, d2}, 2},
      {R"({"zoneId": "unassigned"})", {d2}, 1},
      {R"({"zoneId": "__none__", "reason": "expired"})", {}, 0},
      {R"({"zoneId": "freezer"})", {d3}, 1},
      {R"({"zoneId": "all"})", {d4, d3, d2, d1}, 4},
      // Product name, user name, batch code and zone name, blanks trimmed.
      {R"({"search": "  yog "})", {d4, d3, d2, d1}, 4},
      {R"({"search": "2025-03"})", {d2, d1}, 2},
      {R"({"startDate": "2025-03-01", "endDate": "2025-03-31"})", {d1}, 1},
      {R"({"startDate": "2025-03-01", "endDate": "2025-04-01 23:59:59", "search": "bread"})", {d3, d2}, 2},
  };
  for (const auto& c : cases) {
    const auto [times, total] = page(c.body);
    EXPECT_EQ(times, c.times) << c.body;
    EXPECT_EQ(total, c.total) << c.body;
  }

  // The plain list filters only when both ends are given.
  EXPECT_EQ(call_value("get_waste_entries", R"({"startDate": "2025-04-01"})").as_array().size(), 4u);
  EXPECT_EQ(call_value("get_waste_entries", R"({"startDate": "2025-04-01", "endDate": "2025-05-01"})")
                .as_array()
                .size(),
            2u);
}

TEST_F(WasteLogPages, APageHoldsAtMostFiveHundred) {
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 520) "
       "INSERT INTO waste_log (product_barcode, product_name, quantity, unit_cost_cents, total_cost_cents, reason) "
       "SELECT 'YOG', 'Yogurt', 1, 0, 0, 'bulk' FROM n");
  const auto answer = call_value("get_waste_entries_page", R"({"limit": 1000})");
  EXPECT_EQ(member(answer, "entries").as_array().size(), 500u);
  EXPECT_EQ(member(answer, "total"), json::Value(524));
}

}  // namespace
}  // namespace pos::test
