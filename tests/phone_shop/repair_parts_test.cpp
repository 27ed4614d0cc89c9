// The parts ledger of a repair: stock moves by the differences between the
// parts in use and the new list, and every refusal leaves stock and ledger
// as they were.
#include <string>
#include <vector>

#include "workshop_test_support.hpp"

namespace pos::test {
namespace {

class RepairParts : public WorkshopTest {
 protected:
  void SetUp() override {
    WorkshopTest::SetUp();
    order_ = add_service_order();
    add_product("SCR", 10);
    add_product("BAT", 5);
  }

  std::string sync(const std::string& parts, std::int64_t order = 0) {
    return call_text("repair_parts_sync", R"({"serviceOrderId":)" + std::to_string(order ? order : order_) +
                                              R"(,"parts":)" + parts + R"(,"operator":"someone else"})");
  }

  // The quantities in use for a barcode, newest row first.
  std::vector<double> in_use(const std::string& barcode) {
    std::vector<double> quantities;
    auto list = ok("repair_parts_list", R"({"serviceOrderId":)" + std::to_string(order_) + "}");
    for (const auto& row : list.as_array())
      if (text_member(row, "barcode") == barcode) quantities.push_back(*row.get("qty")->get_f64());
    return quantities;
  }

  std::int64_t ledger_rows() { return scalar_int("SELECT COUNT(*) FROM repair_parts_usage"); }

  std::int64_t order_ = 0;
};

TEST_F(RepairParts, StockFollowsTheListThroughRisesFallsAndRemovals) {
  EXPECT_EQ(sync(R"([{"barcode":"SCR","qty":3,"unit_cost_cents":150},{"barcode":"BAT","qty":1},{"barcode":"BAT","qty":1}])"),
            "null");
  EXPECT_EQ(stock_of("SCR"), 7);
  EXPECT_EQ(stock_of("BAT"), 3);
  EXPECT_EQ(in_use("BAT"), (std::vector<double>{2})) << "entries of one barcode make one row";
  EXPECT_EQ(scalar_text("SELECT deducted_by FROM repair_parts_usage WHERE barcode = 'SCR'"), "Ana");
  EXPECT_EQ(scalar_int("SELECT unit_cost_cents FROM repair_parts_usage WHERE barcode = 'SCR'"), 150);

  // A rise takes only the difference, as one new row.
  EXPECT_EQ(sync(R"([{"barcode":"SCR","qty":5},{"barcode":"BAT","qty":2}])"), "null");
  EXPECT_EQ(stock_of("SCR"), 5);
  EXPECT_EQ(stock_of("BAT"), 3);
  EXPECT_EQ(in_use("SCR"), (std::vector<double>{2, 3}));

  // The same list again changes nothing at all.
  const auto rows_before = ledger_rows();
  EXPECT_EQ(sync(R"([{"barcode":"SCR","qty":5},{"barcode":"BAT","qty":2}])"), "null");
  EXPECT_EQ(stock_of("SCR"), 5);
  EXPECT_EQ(ledger_rows(), rows_before);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM repair_parts_usage WHERE reversed_at IS NOT NULL"), 0);

  // A fall gives the newest row back whole, then takes what is short.
  EXPECT_EQ(sync(R"([{"barcode":"SCR","qty":4},{"barcode":"BAT","qty":2}])"), "null");
  EXPECT_EQ(stock_of("SCR"), 6);
  EXPECT_EQ(in_use("SCR"), (std::vector<double>{1, 3}));
  EXPECT_EQ(scalar_text("SELECT reversed_by FROM repair_parts_usage WHERE reversed_at IS NOT NULL"), "Ana");
  EXPECT_EQ(scalar_text("SELECT reversed_at FROM repair_parts_usage WHERE reversed_at IS NOT NULL"),
            "2026-03-01 10:00:00");

  // A barcode left out of the list comes back whole; a deep fall walks
  // past several rows.
  EXPECT_EQ(sync(R"([{"barcode":"SCR","qty":1}])"), "null");
  EXPECT_EQ(stock_of("SCR"), 9);
  EXPECT_EQ(stock_of("BAT"), 5);
  EXPECT_EQ(in_use("SCR"), (std::vector<double>{1}));
  EXPECT_TRUE(in_use("BAT").empty());

  EXPECT_EQ(sync("[]"), "null");
  EXPECT_EQ(stock_of("SCR"), 10);
  EXPECT_EQ(call_text("repair_parts_list", R"({"serviceOrderId":)" + std::to_string(order_) + "}"), "[]");
}

TEST_F(RepairParts, RowsOfTheOrdersOwnDeductionAreGivenBackLikeItsOwn) {
  // The service order's one-time deduction writes RFC 3339 times and may
  // hold a fraction; a give-back returns the whole units only.
  exec("INSERT INTO repair_parts_usage (service_order_id, barcode, qty, deducted_at, deducted_by) VALUES (" +
       std::to_string(order_) + ", 'SCR', 1.5, '2026-03-01T09:30:00+00:00', 'system')");
  const auto listed = call_text("repair_parts_list", R"({"serviceOrderId":)" + std::to_string(order_) + "}");
  EXPECT_EQ(listed,
            R"([{"id":1,"barcode":"SCR","qty":1.5,"unit_cost_cents":null,"deducted_at":"2026-03-01T09:30:00+00:00",)"
            R"("deducted_by":"system","reversed_at":null}])");
  EXPECT_EQ(sync(R"([{"barcode":"SCR","qty":1}])"), "null");
  EXPECT_EQ(stock_of("SCR"), 10) << "1 back from the 1.5 row, then 1 taken";
  EXPECT_EQ(in_use("SCR"), (std::vector<double>{1}));
}

TEST_F(RepairParts, RefusalsLeaveStockAndLedgerAsTheyWere) {
  ASSERT_EQ(sync(R"([{"barcode":"SCR","qty":3}])"), "null");
  const std::int64_t no_order = order_ + 100;
  struct Case {
    std::string parts;
    std::int64_t order;
    std::string answer;
  };
  const Case cases[] = {
      {R"([{"barcode":"SCR","qty":1.5}])", 0,
       "ERR: Invalid quantity for SCR: quantities must be whole numbers of 0 or more"},
      {R"([{"barcode":"BAT","qty":-1}])", 0,
       "ERR: Invalid quantity for BAT: quantities must be whole numbers of 0 or more"},
      // The give-back of SCR runs first and is undone with the failed take.
      {R"([{"barcode":"SCR","qty":0},{"barcode":"NOPE","qty":1}])", 0, "ERR: Insufficient stock for NOPE (have 0, need 1)"},
      {R"([{"barcode":"bat","qty":1}])", 0, "ERR: Insufficient stock for bat (have 0, need 1)"},
      {R"([{"barcode":"BAT","qty":6}])", 0, "ERR: Insufficient stock for BAT (have 5, need 6)"},
      {R"([{"barcode":"BAT","qty":1}])", no_order, "ERR: FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parts);
    EXPECT_EQ(sync(c.parts, c.order), c.answer);
    EXPECT_EQ(stock_of("SCR"), 7);
    EXPECT_EQ(stock_of("BAT"), 5);
    EXPECT_EQ(ledger_rows(), 1);
    EXPECT_EQ(in_use("SCR"), (std::vector<double>{3}));
  }
  // The whole stock may go; an order that does not exist with nothing to take
  // is no error.
  EXPECT_EQ(sync(R"([{"barcode":"SCR","qty":3},{"barcode":"BAT","qty":5}])"), "null");
  EXPECT_EQ(stock_of("BAT"), 0);
  EXPECT_EQ(sync("[]", no_order), "null");
}

TEST_F(RepairParts, GuardsAskForASessionAndTheStockKey) {
  sign_in("Tom", "technician");
  const auto list = R"({"serviceOrderId":)" + std::to_string(order_) + "}";
  EXPECT_EQ(call_text("repair_parts_list", list), "[]");
  EXPECT_EQ(sync("[]"), "ERR: Permission denied: inventory_manage");
  sign_in("Cara", "cashier");
  EXPECT_EQ(call_text("repair_parts_list", list), "ERR: Permission denied");
  session_.clear();
  EXPECT_EQ(call_text("repair_parts_list", list), "ERR: Authentication required");
}

}  // namespace
}  // namespace pos::test
