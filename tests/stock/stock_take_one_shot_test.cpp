// One-shot stock takes: saving, closing, finalizing onto the stock and the
// list, through the command handler.
#include <gtest/gtest.h>

#include "stock_test_support.hpp"

namespace pos::stock {
namespace {

class OneShotStockTakes : public test::StockTest {
 protected:
  std::string create(const std::string& session_id, const std::string& name = "Spring count",
                     const std::string& started_at = "2026-03-01 09:00:00") {
    return call_text("create_stock_take", R"({"sessionId":")" + session_id + R"(","name":")" + name +
                                              R"(","startedAt":")" + started_at +
                                              R"(","startedBy":"Mallory","totalProducts":3})");
  }
  std::string save(const std::string& session_id, const std::string& items_json) {
    return call_text("update_stock_take", R"({"sessionId":")" + session_id +
                                              R"(","countedProducts":3,"discrepancies":1,"itemsJson":)" +
                                              quoted(items_json) + "}");
  }
  std::string finalize(const std::string& session_id) {
    return call_text("finalize_stock_take", R"({"sessionId":")" + session_id +
                                                R"(","completedAt":"2026-03-01 18:00:00","notes":"done","adjustedBy":"Mallory"})");
  }
  static std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
    return out + "\"";
  }
  std::int64_t stock(const std::string& barcode) {
    return scalar_int("SELECT stock_quantity FROM products WHERE barcode = '" + barcode + "'");
  }
};

TEST_F(OneShotStockTakes, FinalizeAppliesTheChangedItemsAndRecordsThem) {
  EXPECT_EQ(create("S-17"), "ERR: Authentication required");
  sign_in("Nadia", "warehouse");
  add_product("A", 5, 100);
  add_product("B", 2, 100);
  add_product("C", 9, 100);
  EXPECT_EQ(create("S-17"), "1");
  EXPECT_EQ(text_value("SELECT started_by FROM stock_takes"), "Nadia");
  EXPECT_EQ(save("S-17", R"([{"barcode":"A","counted_quantity":5,"expected_quantity":5},)"
                         R"({"barcode":"B","counted_quantity":2,"product_name":"Bolts"},)"
                         R"({"barcode":"C","counted_quantity":4,"product_name":""}])"),
            "null");
  EXPECT_EQ(finalize("S-17"), "null");

  EXPECT_EQ(stock("A"), 5);
  EXPECT_EQ(stock("C"), 4);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_adjustments"), 1);
  EXPECT_EQ(text_value("SELECT adjustment_id || '|' || product_name || '|' || reason || '|' || reason_details || '|' || "
                       "quantity_before || '|' || quantity_change || '|' || quantity_after || '|' || cost_impact_cents "
                       "|| '|' || adjusted_by || '|' || batch_id FROM inventory_adjustments"),
            "S-17_3|Product C|counted||9|-5|4|0|Nadia|Spring count");
  EXPECT_EQ(text_value("SELECT status || '|' || completed_at || '|' || notes || '|' || counted_products "
                       "FROM stock_takes"),
            "completed|2026-03-01 18:00:00|done|3");
  EXPECT_EQ(finalize("S-17"), "ERR: Invalid parameter name: Stock take is already completed");

  // All items already right: completes without a single adjustment.
  EXPECT_EQ(create("S-18"), "2");
  EXPECT_EQ(save("S-18", R"([{"barcode":"C","counted_quantity":4}])"), "null");
  EXPECT_EQ(finalize("S-18"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_adjustments"), 1);
}

TEST_F(OneShotStockTakes, AFinalizeThatIsRefusedChangesNothing) {
  sign_in("Nadia", "warehouse");
  add_product("A", 5, 100);
  add_product("B", 2, 100);
  add_product("PHONE", 1, 100);
  register_handset("PHONE");
  struct Case {
    const char* items;
    const char* error;
  } cases[] = {
      {R"([{"barcode":"A","counted_quantity":1},{"barcode":"B","counted_quantity":null}])",
       "Invalid parameter name: Stock take cannot be finalized while some items are still pending"},
      {R"([{"barcode":"A","counted_quantity":1},{"barcode":"B"}])",
       "Invalid parameter name: Stock take cannot be finalized while some items are still pending"},
      {R"([{"barcode":"A","counted_quantity":1},{"barcode":"B","counted_quantity":-1}])",
       "Invalid parameter name: Counted quantity cannot be negative for 'B'"},
      {R"([{"barcode":"A","counted_quantity":1},{"barcode":"B","counted_quantity":0},{"barcode":"X","counted_quantity":1}])",
       "Query returned no rows"},
      {R"([{"barcode":"A","counted_quantity":1},{"barcode":"PHONE","counted_quantity":3}])",
       "'PHONE' is a registered handset"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto id = "S-" + std::to_string(++n);
    create(id);
    EXPECT_EQ(save(id, c.items), "null");
    EXPECT_EQ(finalize(id).rfind(std::string("ERR: ") + c.error, 0), 0u) << c.items << " -> " << finalize(id);
  }
  create("S-obj");
  save("S-obj", R"({"barcode":"A","counted_quantity":1})");
  EXPECT_EQ(finalize("S-obj").rfind("ERR: Invalid parameter name: Invalid stock take payload: ", 0), 0u)
      << finalize("S-obj");

  EXPECT_EQ(stock("A"), 5);
  EXPECT_EQ(stock("B"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_adjustments"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM stock_takes WHERE status = 'in_progress'"), n + 1);
  EXPECT_EQ(finalize("S-404"), "ERR: Query returned no rows");
}

TEST_F(OneShotStockTakes, SavingClosingAndListing) {
  const auto user = sign_in("Nadia", "warehouse");
  add_product("A", 5, 100);
  create("S-1", "Early", "2026-01-01 08:00:00");
  create("S-2", "Late", "2026-02-01 08:00:00");
  EXPECT_EQ(save("S-404", "[]"), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("complete_stock_take", R"({"sessionId":"S-404","completedAt":"x","notes":""})"),
            "ERR: Query returned no rows");
  EXPECT_EQ(save("S-1", "not even json"), "null");  // saved as given
  EXPECT_EQ(call_text("complete_stock_take", R"({"sessionId":"S-1","completedAt":"2026-01-02","notes":"closed"})"),
            "null");
  EXPECT_EQ(save("S-1", R"([{"barcode":"A","counted_quantity":1}])"), "null");
  EXPECT_EQ(finalize("S-1"), "ERR: Invalid parameter name: Stock take is already completed");
  EXPECT_EQ(stock("A"), 5);  // closing never touches the stock

  exec("UPDATE stock_takes SET notes = NULL WHERE session_id = 'S-2'");  // an older row
  EXPECT_EQ(call_text("get_all_stock_takes"),
            R"([{"completed_at":"","counted_products":0,"discrepancies":0,"id":2,"items_json":"[]","name":"Late",)"
            R"("notes":null,"session_id":"S-2","started_at":"2026-02-01 08:00:00","started_by":"Nadia",)"
            R"("status":"in_progress","total_products":3},)"
            R"({"completed_at":"2026-01-02","counted_products":3,"discrepancies":1,"id":1,)"
            R"("items_json":"[{\"barcode\":\"A\",\"counted_quantity\":1}]","name":"Early","notes":"closed",)"
            R"("session_id":"S-1","started_at":"2026-01-01 08:00:00","started_by":"Nadia","status":"completed",)"
            R"("total_products":3}])");

  set_override(user.id, "inventory", false);
  EXPECT_EQ(call_text("get_all_stock_takes"), "ERR: Permission denied: inventory");
  set_override(user.id, "inventory.adjust", false);
  EXPECT_EQ(create("S-3"), "ERR: Permission denied: inventory.adjust");
  EXPECT_EQ(finalize("S-2"), "ERR: Permission denied: inventory.adjust");
}

}  // namespace
}  // namespace pos::stock
