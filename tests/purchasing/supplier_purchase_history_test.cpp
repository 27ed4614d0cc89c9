// Sales made to suppliers, and the cost-increase report on a pinned day.
#include <gtest/gtest.h>

#include <string>

#include "purchasing/cost_increase_store.hpp"
#include "purchasing/supplier_test_support.hpp"

namespace pos::test {
namespace {

class SupplierPurchaseHistoryTest : public SupplierTest {
 protected:
  json::Value answer(const std::string& name, const std::string& body) {
    auto a = call(name, body);
    EXPECT_TRUE(a.result && *a.result) << name << " " << body << ": " << text_of(a);
    return a.result && *a.result ? **a.result : json::Value();
  }
  static std::string member(const json::Value& v, std::string_view key) {
    const auto* m = v.get(key);
    return m ? json::json_value_to_text(*m) : "<missing>";
  }
  void add_sale(int id, const std::string& ts, const std::string& status_sql, double total_real, int total_cents,
                const std::string& discount_sql) {
    exec("INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, "
         "payment_method, discount_amount, discount_amount_cents, payment_status, customer_id, supplier_id) VALUES (" +
         std::to_string(id) + ", '" + ts + "', 'd', " + std::to_string(total_real) + ", " +
         std::to_string(total_cents) + ", 15, 'cash', " + discount_sql + ", " + status_sql + ", 'cust-1', 5)");
  }
};

TEST_F(SupplierPurchaseHistoryTest, LinkingMovesTheSaleToTheSupplierAndRefusesUnknownOnes) {
  sign_in("Mina", "admin");
  exec("INSERT INTO suppliers (id, name) VALUES (5, 'Atlas');"
       "INSERT INTO suppliers (id, name, deleted_at) VALUES (7, 'Gone', '2026-01-01 00:00:00');"
       "INSERT INTO sales (id, device_id, total_amount, items_count, customer_id) VALUES (1, 'd', 5, 1, 'cust-9')");
  struct Case {
    std::string body, answer;
  };
  const Case cases[] = {
      {R"({"saleId":42,"supplierId":0})", "supplier_id is required"},
      {R"({"saleId":1,"supplierId":7})", "Invalid parameter name: Supplier #7 not found"},
      {R"({"saleId":42,"supplierId":5})", "Invalid parameter name: Sale #42 not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text("link_sale_to_supplier", c.body), c.answer) << c.body;
  EXPECT_EQ(scalar_text("SELECT COALESCE(supplier_id, 'none') || '|' || customer_id FROM sales WHERE id = 1"),
            "none|cust-9");

  EXPECT_EQ(call_text("link_sale_to_supplier", R"({"saleId":1,"supplierId":5})"), "<ok: null>");
  EXPECT_EQ(scalar_text("SELECT supplier_id || '|' || COALESCE(customer_id, 'null') FROM sales WHERE id = 1"),
            "5|null");

  sign_in("Wafa", "waiter");
  EXPECT_EQ(call_text("link_sale_to_supplier", R"({"saleId":1,"supplierId":5})"), "<ok: null>");
  sign_in("Kim", "inventory");
  EXPECT_EQ(call_text("link_sale_to_supplier", R"({"saleId":1,"supplierId":5})"), "Permission denied: checkout");
}

TEST_F(SupplierPurchaseHistoryTest, HistoryListsPaidSalesNewestFirstWithTheirFirstLines) {
  sign_in("Mina", "admin");
  exec("INSERT INTO suppliers (id, name) VALUES (5, 'Atlas')");
  insert_product("B", 100);
  add_sale(1, "2026-02-01 09:00:00", "'paid'", 12.5, 0, "NULL, 0");
  add_sale(2, "2026-02-05 09:00:00", "'refunded'", 3, 300, "0, 0");
  add_sale(3, "2026-02-10 09:00:00", "NULL", 99, 9900, "1.5, 0");
  add_sale(4, "2026-02-11 09:00:00", "'unpaid'", 3, 300, "0, 0");
  for (int line = 1; line <= 15; ++line) {
    exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
         "subtotal, subtotal_cents) VALUES (3, (SELECT id FROM products WHERE barcode = 'B'), 'B', 'Line " +
         std::to_string(line) + "', 2, 2.25, 0, 4.5, 450)");
  }

  const auto all = answer("get_supplier_purchase_history", R"({"supplierId":5,"limit":500})");
  ASSERT_EQ(all.as_array().size(), 2u);
  const auto& newest = all.as_array()[0];
  EXPECT_EQ(member(newest, "sale_id"), "3");
  EXPECT_EQ(member(newest, "items_count"), "15");
  EXPECT_EQ(member(newest, "discount_amount"), "1.5");
  ASSERT_EQ(newest.get("items")->as_array().size(), 12u);
  EXPECT_EQ(json::json_value_to_text(newest.get("items")->as_array()[0]),
            R"({"product_name":"Line 1","quantity":2,"subtotal":4.5,"unit_price":2.25})");
  EXPECT_EQ(member(newest.get("items")->as_array()[11], "product_name"), R"("Line 12")");

  // The real total stands in for zero cents; a discount stored nowhere is null.
  const auto& oldest = all.as_array()[1];
  EXPECT_EQ(json::json_value_to_text(oldest),
            R"({"discount_amount":null,"items":[],"items_count":15,"payment_method":"cash","sale_id":1,)"
            R"("timestamp":"2026-02-01 09:00:00","total_amount":12.5})");

  EXPECT_EQ(answer("get_supplier_purchase_history", R"({"supplierId":5,"limit":0})").as_array().size(), 1u);
  EXPECT_EQ(answer("get_supplier_purchase_history", R"({"supplierId":5})").as_array().size(), 2u);
  EXPECT_EQ(call_text("get_supplier_purchase_history", R"({"supplierId":-1})"), "<ok: []>");
}

TEST_F(SupplierPurchaseHistoryTest, CostIncreasesOnAPinnedDaySpanTheLowestToTheHighestCost) {
  sign_in("Mina", "admin");
  // Now is 2026-03-01 10:00:00 UTC; one day back is the cut-off.
  exec(R"sql(
    INSERT INTO products (barcode, name, category, price) VALUES ('A', 'Alpha', 'Tools', 20), ('B', 'Beta', 'Misc', 0),
      ('C', 'Gamma', 'Food', 10), ('D', 'Delta', 'Food', 10);
    INSERT INTO cost_price_history (product_barcode, old_cost, new_cost, changed_at) VALUES
      ('A', 8, 10, '2026-02-28 12:00:00'),
      ('B', 10, 12, '2026-02-28 11:00:00'), ('B', 12, 11, '2026-02-28 11:30:00'), ('B', 11, 13, '2026-03-01 09:00:00'),
      ('C', 5, 4, '2026-02-28 12:00:00'),
      ('D', NULL, 6, '2026-02-28 12:00:00'), ('D', 4, 9, '2026-02-28 09:59:59'),
      ('GONE', 1, 50, '2026-02-28 12:00:00');
  )sql");
  EXPECT_EQ(purchasing::cost_increase_cutoff(kPinnedNow, 1), "2026-02-28 10:00:00");

  for (const auto* days : {"1", "0", "-3"}) {
    const auto rows = answer("list_cost_increases", std::string(R"({"days":)") + days + "}");
    ASSERT_EQ(rows.as_array().size(), 2u) << days;
    EXPECT_EQ(json::json_value_to_text(rows.as_array()[0]),
              R"({"category":"Misc","changed_at":"2026-03-01 09:00:00","changes":2,"increase_pct":30.0,)"
              R"("margin_drop":0.0,"name":"Beta","new_cost":13.0,"new_margin":0.0,"old_cost":10.0,)"
              R"("old_margin":0.0,"price":0.0,"product_barcode":"B"})")
        << days;
    EXPECT_EQ(json::json_value_to_text(rows.as_array()[1]),
              R"({"category":"Tools","changed_at":"2026-02-28 12:00:00","changes":1,"increase_pct":25.0,)"
              R"("margin_drop":10.0,"name":"Alpha","new_cost":10.0,"new_margin":50.0,"old_cost":8.0,)"
              R"("old_margin":60.0,"price":20.0,"product_barcode":"A"})")
        << days;
  }
  // A wider window takes in the older rise of D.
  EXPECT_EQ(answer("list_cost_increases", R"({"days":2})").as_array().size(), 3u);
  EXPECT_EQ(purchasing::cost_increase_cutoff(kPinnedNow, 1'000'000'000), purchasing::cost_increase_cutoff(
                                                                            kPinnedNow, purchasing::kMaxCostIncreaseDays));
}

}  // namespace
}  // namespace pos::test
