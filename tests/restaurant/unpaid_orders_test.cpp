// Reading the unpaid counter orders: one sale, a table's bill merged from
// its sales, and the list of every open order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.hpp"
#include "restaurant/kitchen_order_records.hpp"
#include "table_settlement_test_support.hpp"

namespace pos::test {
namespace {

class UnpaidOrders : public TableSettlementTest {
 protected:
  restaurant::KitchenOrder bill(const std::string& body) {
    const auto text = call_text("get_unpaid_restaurant_order", body);
    auto order = json::from_text<restaurant::KitchenOrder>(text);
    EXPECT_TRUE(order) << text;
    return order.value_or(restaurant::KitchenOrder{});
  }
};

TEST_F(UnpaidOrders, ReadsOneSaleOrATablesSalesAsOneBill) {
  sign_in("Nadia", "waiter");
  const auto soup = insert_product("S", 500);
  const auto bread = insert_product("B", 250);
  const auto first = insert_unpaid_sale({.table_number = "5", .order_notes = "no salt"});
  add_line(first, soup, 2, 500);
  const auto second = insert_unpaid_sale(
      {.table_number = "5", .timestamp = "2026-03-01 10:05:00", .order_notes = "extra bread", .kitchen_status = "ready"});
  const auto bread_line = add_line(second, bread, 2, 250);
  const auto paid = insert_unpaid_sale({.table_number = "5", .timestamp = "2026-03-01 09:00:00", .payment_status = "paid"});
  add_line(paid, soup, 1, 500);

  // The id wins over the table, and a paid sale is no open order.
  EXPECT_EQ(call_text("get_unpaid_restaurant_order",
                      R"({"orderId":)" + std::to_string(paid) + R"(,"tableNumber":"5"})"),
            "null");
  EXPECT_EQ(call_text("get_unpaid_restaurant_order", R"({"orderId":)" + std::to_string(first) + "}"),
            R"({"id":1,"timestamp":"2026-03-01 10:00:00","device_id":"till-1","total_amount":10.0,"items_count":2,)"
            R"("table_number":"5","order_type":"dine_in","order_notes":"no salt","kitchen_status":"pending",)"
            R"("started_at":null,"ready_at":null,"served_at":null,"items":[{"id":1,"sale_id":1,"product_id":1,)"
            R"("barcode":"S","product_name":"Dish S","quantity":2,"unit_price":5.0,"subtotal":10.0,)"
            R"("item_notes":null,"item_status":"pending","category":"Food","prep_time":null}]})");

  auto table = bill(R"({"tableNumber":"5"})");
  EXPECT_EQ(table.id, first);
  EXPECT_EQ(table.total_amount, 15.0);
  EXPECT_EQ(table.items_count, 4);
  EXPECT_EQ(table.order_notes, "no salt | extra bread");
  EXPECT_EQ(table.kitchen_status, "completed");  // the table's bill reads a missing state so
  ASSERT_EQ(table.items.size(), 2u);
  EXPECT_EQ(table.items[1].id, bread_line);
  EXPECT_EQ(table.items[1].sale_id, second);

  // Notes are joined only when two orders carry some.
  exec("UPDATE sales SET order_notes = NULL WHERE id = " + std::to_string(first));
  EXPECT_EQ(bill(R"({"tableNumber":"5"})").order_notes, std::nullopt);
  exec("UPDATE sales SET order_notes = '' WHERE id = " + std::to_string(first));
  EXPECT_EQ(bill(R"({"tableNumber":"5"})").order_notes, "");

  // Cents add up exactly however the reals would.
  exec("UPDATE sales SET total_amount_cents = 10, total_amount = 0.1 WHERE id = " + std::to_string(first) +
       "; UPDATE sales SET total_amount_cents = 20, total_amount = 0.2 WHERE id = " + std::to_string(second));
  EXPECT_EQ(json::to_text(bill(R"({"tableNumber":"5"})").total_amount), "0.3");

  // Two orders taken in the same second, a line added to the first after the
  // second was taken: each order still counts once.
  const auto late = insert_unpaid_sale({.table_number = "8"});
  add_line(late, soup, 1, 500);
  const auto same_second = insert_unpaid_sale({.table_number = "8"});
  add_line(same_second, bread, 1, 250);
  add_line(late, bread, 1, 250);
  const auto eight = bill(R"({"tableNumber":"8"})");
  EXPECT_EQ(eight.total_amount, 10.0);
  EXPECT_EQ(eight.items_count, 3);
  ASSERT_EQ(eight.items.size(), 3u);
  EXPECT_EQ(eight.items[2].sale_id, same_second);

  // A table whose only order has no lines yet still has its bill.
  const auto empty = insert_unpaid_sale({.table_number = "7"});
  const auto seven = bill(R"({"tableNumber":"7"})");
  EXPECT_EQ(seven.id, empty);
  EXPECT_TRUE(seven.items.empty());

  EXPECT_EQ(call_text("get_unpaid_restaurant_order", R"({"tableNumber":"9"})"), "null");
  EXPECT_EQ(call_text("get_unpaid_restaurant_order"), "null");
}

TEST_F(UnpaidOrders, SummaryListsTheNewestTwoHundredUnpaidSales) {
  sign_in("Nadia", "cashier");
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 201) "
       "INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, items_count, payment_status, "
       "kitchen_status) SELECT printf('2026-03-01 %02d:%02d:00', i / 60, i % 60), 'till-' || i, 0, 0, 0, 'unpaid', "
       "NULL FROM n");
  exec("INSERT INTO sales (timestamp, device_id, total_amount, items_count, payment_status) "
       "VALUES ('2026-03-02 00:00:00', 'paid-till', 0, 0, 'paid')");
  add_line(1, insert_product("S", 500), 1, 500);

  const auto text = call_text("get_all_unpaid_orders_summary");
  auto orders = json::from_text<std::vector<restaurant::KitchenOrder>>(text);
  ASSERT_TRUE(orders) << text.substr(0, 200);
  ASSERT_EQ(orders->size(), 200u);
  EXPECT_EQ(orders->front().device_id, "till-201");
  EXPECT_EQ(orders->back().device_id, "till-2");  // the oldest is left out
  EXPECT_EQ(orders->front().kitchen_status, "pending");
  for (const auto& order : *orders) EXPECT_TRUE(order.items.empty());
}

TEST_F(UnpaidOrders, BothReadsNeedTheCheckoutPermission) {
  insert_unpaid_sale({.table_number = "5"});
  for (const std::string name : {"get_unpaid_restaurant_order", "get_all_unpaid_orders_summary"})
    EXPECT_EQ(call_text(name, R"({"tableNumber":"5"})"), "ERR: Authentication required") << name;
  // A bad argument is refused before any guard runs.
  const auto refused = call_text("get_unpaid_restaurant_order", R"({"orderId":"1"})");
  EXPECT_EQ(refused.find("orderId") != std::string::npos && refused.rfind("ERR: ", 0) == 0, true) << refused;

  sign_in("Karim", "technician");
  for (const std::string name : {"get_unpaid_restaurant_order", "get_all_unpaid_orders_summary"})
    EXPECT_EQ(call_text(name, R"({"tableNumber":"5"})"), "ERR: Permission denied: checkout") << name;
  EXPECT_EQ(denied_rows(), 2);
}

}  // namespace
}  // namespace pos::test
