// Teardowns through the command handler: the allocation rule, the cost that
// salvaged parts carry into stock, the donor's write-off and the reversal.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "teardown_test_support.hpp"

namespace pos::test {
namespace {

std::string scrap_lines(const std::vector<std::int64_t>& allocations) {
  std::string lines = "[";
  for (std::size_t i = 0; i < allocations.size(); ++i) {
    if (i) lines += ",";
    lines += R"({"component_id":"c)" + std::to_string(i) + R"(","disposition":"scrap","allocated_cost_cents":)" +
             std::to_string(allocations[i]) + "}";
  }
  return lines + "]";
}

TEST_F(TeardownTest, LinesMustAccountForTheDonorCostLessScrap) {
  struct Case {
    std::int64_t donor_cost;
    std::int64_t scrap;
    std::vector<std::int64_t> allocations;
    std::string answer;  // the error, or "" when accepted
    std::int64_t allocated;
  };
  const std::vector<Case> cases = {
      {10000, 1500, {5000, 3500}, "", 8500},
      {10000, 1500, {5000, 3000}, "ERR: Allocation mismatch: lines total 8000 cents but 8500 cents must be allocated", 0},
      // Scrap worth more than the donor: nothing to account for.
      {1000, 2000, {700}, "", 700},
      // A negative share counts as nothing towards the total.
      {1000, 0, {1300, -300}, "ERR: Allocation mismatch: lines total 1300 cents but 1000 cents must be allocated", 0},
      {0, 0, {250, -300}, "", 250},
      {500, 0, {}, "ERR: Allocation mismatch: lines total 0 cents but 500 cents must be allocated", 0},
      {0, 0, {}, "ERR: A teardown must record at least one component", 0},
      {9223372036854775807, -1, {1}, "ERR: Teardown amounts are too large to be recorded", 0},
      {0, 0, {9223372036854775807, 1}, "ERR: Teardown amounts are too large to be recorded", 0},
  };
  std::int64_t accepted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.donor_cost) + " less " + std::to_string(c.scrap));
    const auto answer = create(R"({"donor_cost_cents":)" + std::to_string(c.donor_cost) + R"(,"scrap_value_cents":)" +
                               std::to_string(c.scrap) + R"(,"lines":)" + scrap_lines(c.allocations) + "}");
    if (c.answer.empty()) {
      ++accepted;
      EXPECT_EQ(answer, text("SELECT MAX(id) FROM phone_teardowns"));
      EXPECT_EQ(scalar_int("SELECT allocated_cents FROM phone_teardowns ORDER BY id DESC LIMIT 1"), c.allocated);
    } else {
      EXPECT_EQ(answer, c.answer);
    }
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_teardowns"), accepted);
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_teardown_lines"), 5);
}

TEST_F(TeardownTest, SalvagedPartsBlendTheirCostIntoTheProduct) {
  struct Case {
    std::int64_t stock;
    std::optional<std::int64_t> cost;
    int qty;
    std::int64_t allocation;
    std::int64_t new_cost;
    std::int64_t stock_after;
    std::string old_cost_text;
  };
  const std::vector<Case> cases = {
      // 1 part at 10.00 on hand, 2 arrive carrying 10.01: 500 each, 2000 / 3 rounds to 667.
      {1, 1000, 2, 1001, 667, 3, "10.0"},
      // Nothing on hand: the parts' own unit cost, truncated.
      {0, 1000, 2, 1001, 500, 2, "10.0"},
      {4, std::nullopt, 3, 1000, 333, 7, "NULL"},
      // Halves round up, less than half rounds down.
      {1, 1, 1, 2, 2, 2, "0.01"},
      {2, 1, 1, 2, 1, 3, "0.01"},
      // A negative stored cost counts as 0.
      {1, -500, 1, 300, 150, 2, "-5.0"},
      // A line stands for at least one part; a negative share carries nothing.
      {0, std::nullopt, 0, 400, 400, 1, "NULL"},
      {3, 100, -2, -300, 75, 4, "1.0"},
      // Cost times stock beyond 64 bits still averages correctly.
      {4000000000, 4000000000000, 1, 0, 3999999999000, 4000000001, "40000000000.0"},
  };
  int i = 0;
  for (const auto& c : cases) {
    const auto barcode = "PART-" + std::to_string(++i);
    SCOPED_TRACE(barcode);
    add_part(barcode, c.stock, c.cost, "Screen " + std::to_string(i));
    const auto answer = create(R"({"donor_brand":"Acme","donor_model":"X1","donor_cost_cents":)" +
                               std::to_string(c.allocation) + R"(,"technician":"Karim","lines":[{"component_id":"screen",)" +
                               R"("qty":)" + std::to_string(c.qty) + R"(,"product_barcode":")" + barcode +
                               R"(","allocated_cost_cents":)" + std::to_string(c.allocation) + "}]}");
    ASSERT_EQ(answer, std::to_string(i));
    const auto part = "FROM products WHERE barcode = '" + barcode + "'";
    EXPECT_EQ(scalar_int("SELECT cost_price_cents " + part), c.new_cost);
    EXPECT_EQ(scalar_int("SELECT ROUND(cost_price * 100) = cost_price_cents " + part), 1);
    EXPECT_EQ(scalar_int("SELECT stock_quantity " + part), c.stock_after);
    const auto qty = c.qty < 1 ? 1 : c.qty;
    EXPECT_EQ(scalar_int("SELECT qty FROM phone_teardown_lines WHERE teardown_id = " + answer), qty);
    EXPECT_EQ(text("SELECT COALESCE(CAST(old_cost AS TEXT), 'NULL') || ' ' || CAST(ROUND(new_cost * 100) AS INTEGER) || ' ' || "
                   "source FROM cost_price_history WHERE product_barcode = '" + barcode + "'"),
              c.old_cost_text + " " + std::to_string(c.new_cost) + " teardown");
    // The stock adjustment names the teardown and the person who recorded it.
    EXPECT_EQ(text("SELECT adjustment_id || '|' || product_name || '|' || reason || '|' || reason_details || '|' || "
                   "quantity_before || '|' || quantity_change || '|' || quantity_after || '|' || cost_impact_cents || "
                   "'|' || adjusted_by || '|' || batch_id FROM inventory_adjustments WHERE barcode = '" + barcode + "'"),
              "TD" + std::to_string(i) + "-screen|Screen " + std::to_string(i) + "|production|Salvaged from teardown #" +
                  std::to_string(i) + " (Acme X1)|" + std::to_string(c.stock_after - qty) + "|" + std::to_string(qty) +
                  "|" + std::to_string(c.stock_after) + "|" + std::to_string(c.allocation) + "|Amina|teardown-" +
                  std::to_string(i));
  }
}

TEST_F(TeardownTest, OnlyHarvestedAndKeptLinesGoIntoStock) {
  add_part("KEEP", 0, std::nullopt);
  add_part("REF", 5, 200);
  add_part("CASE", 2, 100);
  const auto answer = create(R"({"donor_cost_cents":0,"lines":[
      {"component_id":"a","product_barcode":null},
      {"component_id":"b","product_barcode":"  "},
      {"component_id":"c","disposition":"kept","product_barcode":"KEEP","qty":2},
      {"component_id":"d","disposition":"refurb","product_barcode":"REF"},
      {"component_id":"e","disposition":"Harvested","product_barcode":"CASE"},
      {"component_id":"f","disposition":"scrap","product_barcode":"CASE"}]})");
  ASSERT_EQ(answer, "1");
  const std::string at = kTornDownAt;
  EXPECT_EQ(text("SELECT group_concat(component_id || ':' || COALESCE(product_barcode, '-') || ':' || "
                 "COALESCE(stocked_at, '-') || ':' || (product_id IS NOT NULL), ',') FROM "
                 "(SELECT * FROM phone_teardown_lines ORDER BY id)"),
            "a:-:" + at + ":0,b:  :" + at + ":0,c:KEEP:" + at + ":1,d:REF:-:0,e:CASE:-:0,f:CASE:-:0");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'KEEP'"), 2);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'REF'"), 5);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'CASE'"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_adjustments"), 1);
  EXPECT_EQ(text("SELECT torn_down_at FROM phone_teardowns"), at);

  // A part whose product does not exist undoes the whole teardown, the
  // parts stocked before it included.
  EXPECT_EQ(create(R"({"donor_cost_cents":0,"lines":[
      {"component_id":"c","product_barcode":"KEEP"},
      {"component_id":"g","product_barcode":"NOPE"}]})"),
            "ERR: Part product 'NOPE' does not exist; create it before recording the teardown");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_teardowns"), 1);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'KEEP'"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM cost_price_history"), 1);

  // A pull code that a standing line holds is refused by the database.
  ASSERT_EQ(create(R"({"donor_cost_cents":0,"lines":[{"component_id":"x","disposition":"scrap","pull_code":"P-1"}]})"),
            "2");
  EXPECT_EQ(create(R"({"donor_cost_cents":0,"lines":[{"component_id":"y","disposition":"scrap","pull_code":"P-1"}]})"),
            "ERR: UNIQUE constraint failed: phone_teardown_lines.pull_code");
}

TEST_F(TeardownTest, RegisteredDonorIsWrittenOffAndReversalPutsItBack) {
  const auto phone = add_handset("356938035643809", "PH-1");
  const auto cycle = scalar_int("SELECT id FROM phone_acquisition_cycles WHERE phone_registration_id = " +
                                std::to_string(phone));
  add_part("SCR", 0, std::nullopt);
  const auto input = R"({"phone_registration_id":)" + std::to_string(phone) +
                     R"(,"phone_cycle_id":999,"donor_brand":"Ignored","donor_model":"Ignored","donor_cost_cents":3000,)"
                     R"("notes":"cracked frame","lines":[)"
                     R"({"component_id":"screen","product_barcode":"SCR","qty":2,"pull_code":"PULL-1","allocated_cost_cents":2000},)"
                     R"({"component_id":"board","disposition":"scrap","allocated_cost_cents":1000}]})";
  ASSERT_EQ(create(input), "1");

  const std::string at = kTornDownAt;
  EXPECT_EQ(text("SELECT donor_brand || '|' || donor_model || '|' || donor_imei || '|' || phone_cycle_id || '|' || "
                 "donor_prior_for_parts || '|' || torn_down_at FROM phone_teardowns"),
            "Acme|P20|356938035643809|" + std::to_string(cycle) + "|0|" + at);
  EXPECT_EQ(text("SELECT status || '|' || sold_at FROM phone_acquisition_cycles"), "written_off|" + at);
  EXPECT_EQ(text("SELECT acquired_for_parts || '|' || COALESCE(is_sold, 0) FROM phone_registrations"), "1|0");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'PH-1'"), 0);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'SCR'"), 2);
  // Why the handset left stock is kept with the rest of its history.
  EXPECT_EQ(text("SELECT user || '|' || entity_type || '|' || entity_id || '|' || details FROM audit_log "
                 "WHERE action = 'phone_register.dismantled'"),
            "Amina|phone_registration|" + std::to_string(phone) + "|Dismantled in teardown #1: cracked frame");

  // One of the two screens was sold, then the other one too.
  exec("UPDATE products SET stock_quantity = 0 WHERE barcode = 'SCR'");
  ASSERT_EQ(reverse(1), "null");
  EXPECT_EQ(text("SELECT reversed_by || '|' || reversed_reason FROM phone_teardowns"), "Amina|Wrong handset");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_teardown_lines WHERE voided_at IS NULL"), 0);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'SCR'"), 0);
  EXPECT_EQ(text("SELECT status || '|' || COALESCE(sold_at, '-') FROM phone_acquisition_cycles"), "in_stock|-");
  EXPECT_EQ(scalar_int("SELECT acquired_for_parts FROM phone_registrations"), 0);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'PH-1'"), 1);

  // Reversing again changes nothing.
  const auto reversed_at = text("SELECT reversed_at FROM phone_teardowns");
  ASSERT_EQ(reverse(1, "Again"), "null");
  EXPECT_EQ(text("SELECT reversed_at || '|' || reversed_reason FROM phone_teardowns"), reversed_at + "|Wrong handset");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'PH-1'"), 1);

  // The handset can be dismantled again, with a new number and the old pull code.
  ASSERT_EQ(create(input), "2");
  EXPECT_EQ(scalar_int("SELECT teardown_number FROM phone_teardowns WHERE id = 2"), 2);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'SCR'"), 2);
  EXPECT_EQ(reverse(99), "ERR: Teardown not found");
}

TEST_F(TeardownTest, OnlyALiveHandsetInStockCanBeDismantled) {
  struct Case {
    std::string status;
    std::string setup;  // SQL run on the handset {id}
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"stolen", "", "ERR: Cannot dismantle a handset flagged as 'stolen'"},
      {"lost", "", "ERR: Cannot dismantle a handset flagged as 'lost'"},
      {"blocked", "", "ERR: Cannot dismantle a handset flagged as 'blocked'"},
      {"Stolen", "", ""},
      {"paid", "", ""},
      {"clear", "UPDATE phone_registrations SET deleted_at = '2026-02-01T00:00:00+00:00' WHERE id = {id}",
       "ERR: Donor handset not found in the phone register"},
      {"clear", "UPDATE phone_acquisition_cycles SET status = 'sold' WHERE phone_registration_id = {id}",
       "ERR: Donor handset is not in stock"},
      {"clear", "DELETE FROM phone_acquisition_cycles WHERE phone_registration_id = {id}",
       "ERR: Donor handset is not in stock"},
      // The status is checked before possession.
      {"lost", "UPDATE phone_acquisition_cycles SET status = 'sold' WHERE phone_registration_id = {id}",
       "ERR: Cannot dismantle a handset flagged as 'lost'"},
  };
  int i = 0;
  std::int64_t accepted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status + " " + c.setup);
    const auto id = std::to_string(add_handset("35000000000000" + std::to_string(++i), "", 0, c.status));
    if (!c.setup.empty()) {
      auto sql = c.setup;
      sql.replace(sql.find("{id}"), 4, id);
      exec(sql);
    }
    const auto answer =
        create(R"({"phone_registration_id":)" + id + R"(,"donor_cost_cents":0,"lines":[{"component_id":"x"}]})");
    if (c.answer.empty()) {
      EXPECT_EQ(answer, std::to_string(++accepted));
    } else {
      EXPECT_EQ(answer, c.answer);
    }
  }
  EXPECT_EQ(create(R"({"phone_registration_id":12345,"donor_cost_cents":0,"lines":[{"component_id":"x"}]})"),
            "ERR: Donor handset not found in the phone register");
  // A standing teardown has closed the handset's cycle: it cannot be taken apart twice.
  EXPECT_EQ(create(R"({"phone_registration_id":5,"donor_cost_cents":0,"lines":[{"component_id":"x"}]})"),
            "ERR: Donor handset is not in stock");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_teardowns"), accepted);
}

TEST_F(TeardownTest, ReversalReopensOnlyTheCycleTheTeardownClosed) {
  // A teardown recorded before the closed cycle was kept: the latest cycle
  // reopens, the older sold one stays sold.
  const auto old = add_handset("350000000000001", "PH-OLD", 1);
  const auto old_id = std::to_string(old);
  exec("UPDATE phone_acquisition_cycles SET status = 'sold', sold_at = '2025-01-01' WHERE phone_registration_id = " +
       old_id + ";"
       "INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, status, sold_at) VALUES (" +
       old_id + ", 2, 'written_off', '2025-06-01');"
       "UPDATE products SET stock_quantity = 0 WHERE barcode = 'PH-OLD';"
       "INSERT INTO phone_teardowns (teardown_number, phone_registration_id, donor_prior_for_parts) VALUES (1, " +
       old_id + ", 1)");
  ASSERT_EQ(reverse(1), "null");
  EXPECT_EQ(text("SELECT group_concat(cycle_number || ':' || status, ',') FROM "
                 "(SELECT * FROM phone_acquisition_cycles WHERE phone_registration_id = " + old_id +
                 " ORDER BY cycle_number)"),
            "1:sold,2:in_stock");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'PH-OLD'"), 1);
  EXPECT_EQ(scalar_int("SELECT acquired_for_parts FROM phone_registrations WHERE id = " + old_id), 1);

  // Bought back and sold again since the teardown: the reversal leaves the
  // handset's cycles, sold flag and product as they are.
  const auto phone = std::to_string(add_handset("350000000000002", "PH-NEW", 1));
  ASSERT_EQ(create(R"({"phone_registration_id":)" + phone + R"(,"donor_cost_cents":0,"lines":[{"component_id":"x"}]})"),
            "2");
  exec("INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, status, sold_at) VALUES (" + phone +
       ", 2, 'sold', '2026-04-01');"
       "UPDATE phone_registrations SET is_sold = 1, sold_at = '2026-04-01' WHERE id = " + phone);
  ASSERT_EQ(reverse(2), "null");
  EXPECT_EQ(text("SELECT group_concat(cycle_number || ':' || status, ',') FROM "
                 "(SELECT * FROM phone_acquisition_cycles WHERE phone_registration_id = " + phone +
                 " ORDER BY cycle_number)"),
            "1:written_off,2:sold");
  EXPECT_EQ(text("SELECT is_sold || '|' || sold_at || '|' || acquired_for_parts FROM phone_registrations WHERE id = " +
                 phone),
            "1|2026-04-01|1");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'PH-NEW'"), 0);
}

TEST_F(TeardownTest, AFailingStepLeavesNothingWritten) {
  add_handset("350000000000003", "PH-3");
  add_part("SCR", 1, 500);
  const std::string input =
      R"({"phone_registration_id":1,"donor_cost_cents":100,"lines":[{"component_id":"s","product_barcode":"SCR","allocated_cost_cents":100}]})";
  const std::vector<std::string> refusing_triggers = {
      "CREATE TRIGGER refuse BEFORE INSERT ON inventory_adjustments BEGIN SELECT RAISE(ABORT, 'refused'); END",
      "CREATE TRIGGER refuse BEFORE INSERT ON cost_price_history BEGIN SELECT RAISE(ABORT, 'refused'); END",
      "CREATE TRIGGER refuse BEFORE UPDATE OF stock_quantity ON products WHEN OLD.barcode = 'PH-3' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END",
      "CREATE TRIGGER refuse BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'refused'); END",
  };
  for (const auto& trigger : refusing_triggers) {
    SCOPED_TRACE(trigger);
    exec(trigger);
    EXPECT_EQ(create(input), "ERR: refused");
    exec("DROP TRIGGER refuse");
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_teardowns"), 0);
    EXPECT_EQ(text("SELECT status FROM phone_acquisition_cycles"), "in_stock");
    EXPECT_EQ(text("SELECT stock_quantity || '|' || cost_price_cents FROM products WHERE barcode = 'SCR'"), "1|500");
    EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'PH-3'"), 1);
  }

  ASSERT_EQ(create(input), "1");
  const std::vector<std::string> refusing_reversal = {
      "CREATE TRIGGER refuse BEFORE UPDATE ON phone_acquisition_cycles BEGIN SELECT RAISE(ABORT, 'refused'); END",
      "CREATE TRIGGER refuse BEFORE UPDATE OF acquired_for_parts ON phone_registrations "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END",
      "CREATE TRIGGER refuse BEFORE UPDATE OF stock_quantity ON products WHEN OLD.barcode = 'SCR' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END",
  };
  for (const auto& trigger : refusing_reversal) {
    SCOPED_TRACE(trigger);
    exec(trigger);
    EXPECT_EQ(reverse(1), "ERR: refused");
    exec("DROP TRIGGER refuse");
    EXPECT_EQ(text("SELECT COALESCE(reversed_at, 'standing') FROM phone_teardowns"), "standing");
    EXPECT_EQ(text("SELECT status FROM phone_acquisition_cycles"), "written_off");
    EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'SCR'"), 2);
  }
  EXPECT_EQ(reverse(1), "null");
}

TEST_F(TeardownTest, ListShowsLinesRevenueAndUnsoldCost) {
  EXPECT_EQ(call_text("phone_teardown_next_number"), "1");
  EXPECT_EQ(call_text("phone_teardown_list"), "[]");
  add_part("BAT", 0, std::nullopt, "Battery");
  ASSERT_EQ(create(R"({"donor_brand":"Acme","donor_model":"X1","donor_cost_cents":1000,"technician":"Karim",)"
                   R"("lines":[{"component_id":"battery","product_barcode":"BAT","qty":3,"allocated_cost_cents":900},)"
                   R"({"component_id":"frame","disposition":"scrap","cosmetic_grade":"B","allocated_cost_cents":100}]})"),
            "1");
  ASSERT_EQ(create(R"({"donor_cost_cents":0,"lines":[{"component_id":"x","disposition":"scrap"}]})"), "2");
  ASSERT_EQ(create(R"({"donor_cost_cents":0,"lines":[{"component_id":"y","disposition":"scrap"}]})"), "3");
  ASSERT_EQ(reverse(3), "null");
  EXPECT_EQ(call_text("phone_teardown_next_number"), "4");

  // Two batteries sold: one left of the three.
  exec("INSERT INTO sales (id, device_id, total_amount, items_count) VALUES (1, 'till', 12, 1);"
       "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
       "subtotal_cents) VALUES (1, 1, 'BAT', 'Battery', 2, 6, 12, 1200);"
       "UPDATE products SET stock_quantity = 1 WHERE barcode = 'BAT'");
  const std::string at = kTornDownAt;
  const std::string first =
      R"({"allocated_cents":1000,"allocation_method":"value","donor_brand":"Acme","donor_cost_cents":1000,)"
      R"("donor_imei":null,"donor_model":"X1","id":1,"lines":[)"
      R"({"allocated_cost_cents":900,"component_id":"battery","cosmetic_grade":null,"disposition":"harvested",)"
      R"("expected_price_cents":0,"functional_grade":"untested","id":1,"notes":"","product_barcode":"BAT",)"
      R"("product_name":"Battery","pull_code":null,"qty":3,"remaining_stock":1,"stocked_at":")" + at + R"("},)"
      R"({"allocated_cost_cents":100,"component_id":"frame","cosmetic_grade":"B","disposition":"scrap",)"
      R"("expected_price_cents":0,"functional_grade":"untested","id":2,"notes":"","product_barcode":null,)"
      R"("product_name":null,"pull_code":null,"qty":1,"remaining_stock":0,"stocked_at":null}],)"
      R"("notes":"","phone_registration_id":null,"realized_revenue_cents":1200,"reversed_at":null,)"
      R"("reversed_by":null,"reversed_reason":null,"scrap_value_cents":0,"teardown_number":1,)"
      R"("technician":"Karim","torn_down_at":")" + at + R"(","unsold_cost_cents":300})";
  // Same time for all three: newest id first; the reversed one only on request.
  const auto standing = call_text("phone_teardown_list");
  EXPECT_EQ(standing.substr(0, 8), R"([{"alloc)");
  EXPECT_EQ(standing.substr(standing.size() - first.size() - 1), first + "]");
  EXPECT_NE(standing.find(R"("id":2,"lines")"), std::string::npos);
  EXPECT_EQ(standing.find(R"("id":3,"lines")"), std::string::npos);
  const auto all = call_text("phone_teardown_list", R"({"includeReversed":true})");
  EXPECT_LT(all.find(R"("id":3,"lines")"), all.find(R"("id":2,"lines")"));
  EXPECT_EQ(call_text("phone_teardown_list", R"({"includeReversed":true,"limit":0})").find(R"("id":2,"lines")"),
            std::string::npos);

  // Other stock of the same product counts only up to the line's own parts.
  exec("UPDATE products SET stock_quantity = 10 WHERE barcode = 'BAT'");
  EXPECT_NE(call_text("phone_teardown_list").find(R"("unsold_cost_cents":900})"), std::string::npos);
}

TEST_F(TeardownTest, InputIsReadWithItsDefaults) {
  ASSERT_EQ(create(R"({"donor_cost_cents":0,"lines":[{"component_id":"x"}]})"), "1");
  EXPECT_EQ(text("SELECT donor_brand || '|' || donor_model || '|' || allocation_method || '|' || notes || '|' || "
                 "COALESCE(technician, 'none') || '|' || COALESCE(phone_registration_id, 'none') || '|' || "
                 "COALESCE(phone_cycle_id, 'none') FROM phone_teardowns"),
            "||value||none|none|none");
  EXPECT_EQ(text("SELECT disposition || '|' || functional_grade || '|' || qty || '|' || allocated_cost_cents || '|' || "
                 "expected_price_cents || '|' || notes FROM phone_teardown_lines"),
            "harvested|untested|1|0|0|");

  const std::string prefix = "ERR: invalid args `input` for command `phone_teardown_create`: ";
  const std::vector<std::pair<std::string, std::string>> refused = {
      {R"({})", "missing field `donor_cost_cents`"},
      {R"({"donor_cost_cents":0})", "missing field `lines`"},
      {R"({"donor_cost_cents":12000.0,"lines":[]})", "invalid type: floating point `12000.0`, expected i64"},
      {R"({"donor_cost_cents":0,"scrap_value_cents":null,"lines":[]})", "invalid type: null, expected i64"},
      {R"({"donor_cost_cents":0,"notes":null,"lines":[]})", "invalid type: null, expected a string"},
      {R"({"donor_cost_cents":0,"lines":[{"disposition":"scrap"}]})", "missing field `component_id`"},
      {R"({"donor_cost_cents":0,"lines":[{"component_id":"x","qty":2147483648}]})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"donor_cost_cents":0,"lines":["x"]})", R"(invalid type: string "x", expected struct PhoneTeardownLineInput)"},
      {R"("x")", R"(invalid type: string "x", expected struct PhoneTeardownInput)"},
  };
  for (const auto& [input, error] : refused) {
    SCOPED_TRACE(input);
    EXPECT_EQ(create(input), prefix + error);
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_teardowns"), 1);
}

TEST_F(TeardownTest, GuardsRunAfterTheArgumentsAndAuditTheirRefusals) {
  const std::string input = R"({"donor_cost_cents":0,"lines":[{"component_id":"x","disposition":"scrap"}]})";
  ASSERT_EQ(create(input), "1");

  session_.clear();
  EXPECT_EQ(call_text("phone_teardown_create", "{}"),
            "ERR: invalid args `input` for command `phone_teardown_create`: command phone_teardown_create missing "
            "required key input");
  EXPECT_EQ(create(input), "ERR: Authentication required");
  EXPECT_EQ(call_text("phone_teardown_list"), "ERR: Authentication required");
  EXPECT_EQ(call_text("phone_teardown_next_number"), "2");

  // A technician keeps the phone register but not the parts stock.
  const auto tech = sign_in("Yacine", "technician");
  EXPECT_EQ(create(input), "ERR: Permission denied: inventory_manage");
  EXPECT_EQ(reverse(1), "ERR: Permission denied: inventory_manage");
  EXPECT_EQ(denied_rows(), 2);
  EXPECT_EQ(call_text("phone_teardown_list").substr(0, 2), "[{");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_teardowns"), 1);

  sign_in("Sara", "cashier");
  EXPECT_EQ(call_text("phone_teardown_list"), "ERR: Permission denied: phone_register");
  EXPECT_EQ(denied_rows(), 3);

  // An override grants the key to the user it names.
  set_override(tech.id, "inventory_manage", true);
  session_.set(tech);
  EXPECT_EQ(create(input), "2");
  EXPECT_EQ(reverse(2), "null");
  EXPECT_EQ(text("SELECT reversed_by FROM phone_teardowns WHERE id = 2"), "Yacine");
  EXPECT_EQ(denied_rows(), 3);
}

}  // namespace
}  // namespace pos::test
