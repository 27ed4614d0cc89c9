// The expiry risk board on a clock pinned at 2026-03-01 10:00 UTC.
#include <gtest/gtest.h>

#include "levels_test_support.hpp"

namespace pos::stock {
namespace {

using test::LevelsTest;

class ExpiryBoard : public LevelsTest {
 protected:
  void SetUp() override {
    LevelsTest::SetUp();
    exec("INSERT INTO suppliers (id, name) VALUES (7, 'Dairy Co')");
    // One dated item in each bucket, and one beyond the default horizon.
    insert_product({.barcode = "EXP", .stock = 9, .cost_cents = 100});
    insert_product({.barcode = "TOD", .stock = 4, .cost_cents = 250, .expiry_date = std::string("2026-03-01")});
    insert_product({.barcode = "TMR", .stock = 9, .cost_cents = 333});
    insert_product({.barcode = "WEK", .stock = 9, .cost_cents = 10});
    insert_product({.barcode = "MON", .stock = 9, .cost_cents = 10});
    insert_product({.barcode = "LAT", .stock = 9, .cost_cents = 10});
    expired_ = insert_batch("EXP", "E-1", "2026-02-26", 2);
    insert_batch("TMR", "T-1", "2026-03-02 18:00:00", 1.5, std::nullopt, 7);
    insert_batch("WEK", "W-1", "2026-03-03", 1);  // day 2: the first of the week
    insert_batch("MON", "M-1", "2026-03-31", 1);  // day 30: the last of the month
    insert_batch("LAT", "L-1", "2026-04-15", 1);
    insert_batch("LAT", "L-0", "2026-02-01", 0);        // empty: never listed
    insert_batch("TMR", "T-0", std::nullopt, 5);        // undated: never listed
    insert_batch("MON", "M-X", "not a date", 5);        // unreadable: never listed
    sign_in("Nadia", "cashier");
  }

  std::string listed(const std::string& body) {
    const auto board = call_value("get_expiry_risk_board", body);
    std::string out;
    for (const auto& item : board.get("items")->as_array())
      out += item.get("barcode")->as_string() + "/" + item.get("batch_id")->as_string() + " ";
    return out + "of " + json::json_value_to_text(*board.get("matching"));
  }

  std::int64_t expired_ = 0;
};

TEST_F(ExpiryBoard, SummaryCountsEveryBucketWhateverTheBucketAsked) {
  EXPECT_EQ(json::json_value_to_text(*call_value("get_expiry_risk_board", R"({"bucket":"week"})").get("summary")),
            R"({"expired":1,"expired_value":2.0,"later":0,"later_value":0.0,"this_month":1,"this_month_value":0.1,)"
            R"("this_week":1,"this_week_value":0.1,"today":1,"today_value":10.0,"tomorrow":1,"tomorrow_value":5.0,)"
            R"("total":5,"value_at_risk":17.2})");

  struct Case {
    std::string body, expected;
  };
  for (const auto& c : std::vector<Case>{
           {"{}", "EXP/E-1 TOD/ TMR/T-1 WEK/W-1 MON/M-1 of 5"},
           {R"({"horizonDays":60})", "EXP/E-1 TOD/ TMR/T-1 WEK/W-1 MON/M-1 LAT/L-1 of 6"},
           {R"({"horizonDays":60,"bucket":" later "})", "LAT/L-1 of 1"},
           {R"({"horizonDays":0})", "EXP/E-1 TOD/ TMR/T-1 of 3"},
           {R"({"horizonDays":-4})", "EXP/E-1 TOD/ TMR/T-1 of 3"},
           {R"({"bucket":"week"})", "WEK/W-1 of 1"},
           {R"({"bucket":"this_week"})", "EXP/E-1 TOD/ TMR/T-1 WEK/W-1 MON/M-1 of 5"},
           {R"({"bucket":"Week"})", "EXP/E-1 TOD/ TMR/T-1 WEK/W-1 MON/M-1 of 5"},
           {R"({"bucket":"expired"})", "EXP/E-1 of 1"},
           {R"({"bucket":"today"})", "TOD/ of 1"},
           {R"({"bucket":"tomorrow"})", "TMR/T-1 of 1"},
           {R"({"bucket":"month"})", "MON/M-1 of 1"},
           {R"({"search":"2026-03"})", "TOD/ TMR/T-1 WEK/W-1 MON/M-1 of 4"},
           {R"({"search":" dairy "})", "TMR/T-1 of 1"},
           {R"({"limit":0})", "EXP/E-1 of 5"},
           {R"({"limit":2,"offset":-5})", "EXP/E-1 TOD/ of 5"},
           {R"({"limit":2,"offset":4})", "MON/M-1 of 5"},
       })
    EXPECT_EQ(listed(c.body), c.expected) << c.body;

  const auto wide = call_value("get_expiry_risk_board", R"({"horizonDays":5000,"limit":1000})");
  EXPECT_EQ(json::json_value_to_text(*wide.get("horizon_days")), "730");
  EXPECT_EQ(json::json_value_to_text(*wide.get("summary")->get("later")), "1");
}

TEST_F(ExpiryBoard, ItemsCarryTheirValueZoneSupplierAndDaysLeft) {
  const auto board = call_value("get_expiry_risk_board", R"({"bucket":"tomorrow"})");
  EXPECT_EQ(json::json_value_to_text(board.get("items")->as_array().at(0)),
            R"({"barcode":"TMR","batch_id":"T-1","batch_internal_id":2,"category":"General","days_left":1,)"
            R"("expiry_date":"2026-03-02 18:00:00","image_url":null,"name":"Product TMR","quantity":1.5,)"
            R"("received_date":"2026-01-15","stock_quantity":9.0,"supplier_id":7,"supplier_name":"Dairy Co",)"
            R"("unit":"piece","unit_cost":3.33,"value_at_risk":5.0,"zone_id":null,"zone_kind":null,"zone_name":null})");
  const auto expired = call_value("get_expiry_risk_board", R"({"bucket":"expired"})");
  EXPECT_EQ(json::json_value_to_text(*expired.get("items")->as_array().at(0).get("days_left")), "-3");
  EXPECT_EQ(json::json_value_to_text(*expired.get("items")->as_array().at(0).get("batch_internal_id")),
            std::to_string(expired_));

  session_.clear();
  EXPECT_EQ(call_text("get_expiry_risk_board"), "ERR: Authentication required");
  sign_in("Karim", "cashier");
  EXPECT_EQ(call_text("get_expiry_risk_board", R"({"limit":5.0})").rfind("ERR: invalid args `limit`", 0), 0u);
}

TEST_F(ExpiryBoard, ProductDatedStockStandsInUntilADatedBatchHoldsStock) {
  const auto product = insert_product({.barcode = "PRD", .stock = 4, .expiry_date = std::string("2026-03-10")});
  exec("UPDATE products SET batch_id = 'LOT-9' WHERE barcode = 'PRD'");
  insert_batch("PRD", "P-0", "2026-03-04", 0);   // dated but empty
  insert_batch("PRD", "P-U", std::nullopt, 3);   // in stock but undated
  const auto item = call_value("get_expiry_risk_board", R"({"search":"PRD"})").get("items")->as_array().at(0);
  EXPECT_EQ(json::json_value_to_text(*item.get("batch_internal_id")), std::to_string(-product));
  EXPECT_EQ(item.get("batch_id")->as_string(), "LOT-9");
  EXPECT_TRUE(item.get("received_date")->is_null());
  EXPECT_EQ(json::json_value_to_text(*item.get("quantity")), "4.0");

  exec("UPDATE product_batches SET quantity = 2 WHERE batch_id = 'P-0'");
  EXPECT_EQ(listed(R"({"search":"PRD"})"), "PRD/P-0 of 1");
}

TEST_F(ExpiryBoard, ABatchZoneWinsOverTheProductPlacement) {
  exec("INSERT INTO product_storage (product_barcode, zone_id) VALUES ('WEK', 'sales-floor'), ('MON', 'sales-floor'), "
       "('TOD', 'cold-storage')");
  insert_batch("WEK", "W-2", "2026-03-03", 1, std::string("freezer"));
  struct Case {
    std::string body, expected;
  };
  for (const auto& c : std::vector<Case>{
           {R"({"zoneId":"freezer"})", "WEK/W-2 of 1"},
           {R"({"zoneId":"sales-floor"})", "WEK/W-1 MON/M-1 of 2"},
           {R"({"zoneId":"unassigned"})", "EXP/E-1 TMR/T-1 of 2"},
           {R"({"zoneId":"__none__"})", "EXP/E-1 TMR/T-1 of 2"},
           {R"({"zoneId":"all"})", "EXP/E-1 TOD/ TMR/T-1 WEK/W-1 WEK/W-2 MON/M-1 of 6"},
           {R"({"zoneId":""})", "EXP/E-1 TOD/ TMR/T-1 WEK/W-1 WEK/W-2 MON/M-1 of 6"},
           {R"({"zoneId":" all"})", "of 0"},
           {R"({"search":"Cold Stor"})", "TOD/ of 1"},
       })
    EXPECT_EQ(listed(c.body), c.expected) << c.body;
  const auto frozen = call_value("get_expiry_risk_board", R"({"zoneId":"freezer"})").get("items")->as_array().at(0);
  EXPECT_EQ(frozen.get("zone_name")->as_string(), "Freezer");
  EXPECT_EQ(frozen.get("zone_kind")->as_string(), "freezer");
}

TEST_F(ExpiryBoard, OneDayOrdersByValueThenByLot) {
  // All on the day of WEK/W-1 (1 unit at 10 cents): the higher value first,
  // equal values by lot, the product's own stock (a negative lot) first.
  insert_product({.barcode = "BIG", .stock = 9, .cost_cents = 500});
  insert_product({.barcode = "PRD", .stock = 1, .cost_cents = 10, .expiry_date = std::string("2026-03-03")});
  insert_batch("BIG", "B-1", "2026-03-03", 2);
  insert_batch("WEK", "W-2", "2026-03-03", 1);
  // An item of half a unit at 3 cents rounds 1.5 cents up.
  insert_product({.barcode = "HLF", .stock = 1, .cost_cents = 3});
  insert_batch("HLF", "H-1", "2026-03-03", 0.5);
  EXPECT_EQ(listed(R"({"bucket":"week"})"), "BIG/B-1 PRD/ WEK/W-1 WEK/W-2 HLF/H-1 of 5");
  const auto items = call_value("get_expiry_risk_board", R"({"bucket":"week"})").get("items")->as_array();
  EXPECT_EQ(json::json_value_to_text(*items.at(4).get("value_at_risk")), "0.02");
}

}  // namespace
}  // namespace pos::stock
