// Counter kitchen orders through their commands: creation with its stock and
// refusals, the kitchen list, and whole and partial cancellation with the
// stock, table, history and linked restaurant order they touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restaurant/counter_kitchen_test_support.hpp"
#include "restaurant/kitchen_order_records.hpp"

namespace pos::test {
namespace {

class CounterKitchenOrdersTest : public CounterKitchenTest {
 protected:
  void seed_floor_table(int number, const std::string& status = "occupied") {
    if (scalar_int("SELECT COUNT(*) FROM floors") == 0) exec("INSERT INTO floors (name) VALUES ('Main')");
    exec(fmt::format("INSERT INTO floor_tables (number, name, floor_id, status, current_order_id, current_guests, "
                     "seated_at) VALUES ({0}, 'T{0}', 1, '{1}', 'x', 3, '2026-03-01 09:00:00')",
                     number, status));
  }
  std::string table_state(int number) {
    return text(fmt::format("SELECT status || '|' || current_order_id || '|' || current_guests || '|' || seated_at "
                            "FROM floor_tables WHERE number = {}",
                            number));
  }
  void link_restaurant_order(const std::string& public_id, std::int64_t sale_id) {
    exec(fmt::format("INSERT INTO restaurant_orders (public_id, legacy_sale_id, service_status) "
                     "VALUES ('{}', {}, 'sent_to_kitchen')",
                     public_id, sale_id));
  }
  std::string restaurant_order_state(const std::string& public_id) {
    return text("SELECT service_status || '|' || COALESCE(void_reason, '-') || '|' || (deleted_at IS NOT NULL) || "
                "'|' || (voided_at IS NOT NULL) FROM restaurant_orders WHERE public_id = '" + public_id + "'");
  }
};

TEST_F(CounterKitchenOrdersTest, CreationStoresAPendingUnpaidOrderAndTakesItsStock) {
  const auto soup = insert_product("A", {.price_cents = 350, .stock = 10, .category = "Soups", .prep_time = 12,
                                         .cost_price_cents = 150});
  const auto tea = insert_product("B", {.price_cents = 200, .stock = 5});
  const std::string items =
      "[" + line(soup, "A", 2, 3.5) + "," + line(tea, "B", 3, 2.0) + "," + line(soup, "A", 1, 3.5) + "]";
  // Two notes for one barcode: every line of it takes the first.
  EXPECT_EQ(create(items, "\"7\"", R"([["A","no salt"],["A","ignored"],["B",null]])"), "1");

  EXPECT_EQ(text("SELECT items_count || '|' || kitchen_status || '|' || payment_status || '|' || total_amount_cents "
                 "|| '|' || total_amount || '|' || table_number || '|' || order_type FROM sales WHERE id = 1"),
            "6|pending|unpaid|1650|16.5|7|dine_in");
  EXPECT_EQ(stock_of(soup), 7);
  EXPECT_EQ(stock_of(tea), 2);
  EXPECT_EQ(text("SELECT group_concat(COALESCE(item_notes, '-') || '/' || item_status || '/' || category || '/' || "
                 "COALESCE(prep_time, '-') || '/' || cost_price_cents_at_sale || '/' || subtotal_cents, ' ') "
                 "FROM (SELECT * FROM sale_items WHERE sale_id = 1 ORDER BY id)"),
            "no salt/pending/Soups/12/150/700 -/pending/Kitchen/-/0/600 no salt/pending/Soups/12/150/350");

  exec("UPDATE sales SET timestamp = '2026-03-01 10:00:00' WHERE id = 1");
  EXPECT_EQ(call_text("get_kitchen_orders", R"({"statusFilter":"pending"})"),
            R"([{"id":1,"timestamp":"2026-03-01 10:00:00","device_id":"till-1","total_amount":16.5,"items_count":6,)"
            R"("table_number":"7","order_type":"dine_in","order_notes":null,"kitchen_status":"pending",)"
            R"("started_at":null,"ready_at":null,"served_at":null,"items":[)"
            R"({"id":1,"sale_id":1,"product_id":1,"barcode":"A","product_name":"Dish A","quantity":2,)"
            R"("unit_price":3.5,"subtotal":7.0,"item_notes":"no salt","item_status":"pending","category":"Soups",)"
            R"("prep_time":12},)"
            R"({"id":2,"sale_id":1,"product_id":2,"barcode":"B","product_name":"Dish B","quantity":3,)"
            R"("unit_price":2.0,"subtotal":6.0,"item_notes":null,"item_status":"pending","category":"Kitchen",)"
            R"("prep_time":null},)"
            R"({"id":3,"sale_id":1,"product_id":1,"barcode":"A","product_name":"Dish A","quantity":1,)"
            R"("unit_price":3.5,"subtotal":3.5,"item_notes":"no salt","item_status":"pending","category":"Soups",)"
            R"("prep_time":12}]}])");
}

TEST_F(CounterKitchenOrdersTest, RefusedOrdersLeaveNoSaleAndNoStockChange) {
  const auto soup = insert_product("A");
  const auto voucher = insert_product("V", {.product_type = "prepaid_voucher"});
  const auto pill = insert_product("P", {.requires_prescription = 1});
  const auto scarce = insert_product("R", {.stock = 5, .reserved = 3});
  const std::string ok = line(soup, "A", 1, 5.0);
  struct Case {
    std::string items;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"[]", "Invalid parameter name: Kitchen order must contain at least one item"},
      {"[" + line(soup, "A", 2, 5.0) + "," + line(soup, "A", 0, 5.0) + "]",
       "Invalid parameter name: Invalid quantity 0 for product 'Dish A'"},
      {"[" + ok + "," + line(soup, "A", 1, 5.0, R"(,"imei":"356938035643809")") + "]",
       "Invalid parameter name: Kitchen orders only support simple restaurant items; 'Dish A' needs direct checkout"},
      {"[" + ok + "," + line(soup, "A", 1, 5.0, R"(,"serials":["S1"])") + "]",
       "Invalid parameter name: Kitchen orders only support simple restaurant items; 'Dish A' needs direct checkout"},
      // A count the kitchen list could not read back.
      {"[" + line(soup, "A", 2000000000, 0.0) + "," + line(soup, "A", 2000000000, 0.0) + "]",
       "Invalid parameter name: Kitchen order holds too many items"},
      {"[" + ok + "," + line(voucher, "V", 1, 5.0) + "]",
       "Invalid parameter name: Kitchen orders only support restaurant-prep items; 'Dish V' needs direct checkout"},
      {"[" + ok + "," + line(pill, "P", 1, 5.0) + "]",
       "Invalid parameter name: Kitchen orders only support restaurant-prep items; 'Dish P' needs direct checkout"},
      // 5 in stock, 3 promised elsewhere: 3 more cannot be taken, and the
      // line before it gives its unit back.
      {"[" + ok + "," + line(scarce, "R", 3, 5.0) + "]",
       "Invalid parameter name: Insufficient stock or missing product for 'Dish R'"},
      {R"([{"sale_id":0,"product_id":1,"barcode":"A","product_name":"Dish A","quantity":2,"unit_price":5.0,)"
       R"("subtotal":9.0}])",
       "Invalid parameter name: Line subtotal mismatch for 'Dish A'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(create(c.items), "ERR: " + c.error) << c.items;
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0) << c.items;
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items"), 0) << c.items;
    EXPECT_EQ(stock_of(soup), 10) << c.items;
    EXPECT_EQ(stock_of(scarce), 5) << c.items;
  }

  // Blank identifiers are no identifiers; 2 of the 2 unreserved units fit.
  EXPECT_EQ(create("[" + line(soup, "A", 1, 5.0, R"(,"imei":"   ")") + "," + line(scarce, "R", 2, 5.0) + "]"), "1");
  EXPECT_EQ(stock_of(scarce), 3);
}

TEST_F(CounterKitchenOrdersTest, LinesBelowTheCataloguePriceNeedTheOverrideKey) {
  const auto soup = insert_product("A", {.price_cents = 500});
  const auto waiter = sign_in("Wes", "waiter");
  EXPECT_EQ(create("[" + line(soup, "A", 1, 5.0) + "]"), "1");
  EXPECT_EQ(create("[" + line(soup, "A", 1, 4.0) + "]"), "ERR: Permission denied: checkout.price_override");
  EXPECT_EQ(denied_rows(), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 1);
  set_override(waiter.id, "checkout.price_override", true);
  EXPECT_EQ(create("[" + line(soup, "A", 1, 4.0) + "]"), "2");

  sign_in("Tom", "technician");
  EXPECT_EQ(create("[" + line(soup, "A", 1, 5.0) + "]"), "ERR: Permission denied: kitchen");
}

TEST_F(CounterKitchenOrdersTest, TheKitchenListRunsByStatusThenAgeAndGroupsLinesPerOrder) {
  insert_product("A");
  // Orders 4 and 5 share their second and their lines interleave by id.
  exec(R"(
    INSERT INTO sales (id, timestamp, device_id, total_amount, items_count, kitchen_status, payment_status) VALUES
      (1, '2026-03-01 10:00:00', 't', 1, 1, 'preparing', 'unpaid'),
      (2, '2026-03-01 10:05:00', 't', 1, 1, 'pending', 'unpaid'),
      (3, '2026-03-01 10:01:00', 't', 0, 0, 'pending', 'unpaid'),
      (4, '2026-03-01 10:02:00', 't', 2, 2, 'served', 'unpaid'),
      (5, '2026-03-01 10:02:00', 't', 1, 1, 'served', 'unpaid'),
      (6, '2026-03-01 09:00:00', 't', 1, 1, 'completed', 'paid');
    INSERT INTO sale_items (id, sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal) VALUES
      (1, 4, 1, 'A', 'A', 1, 1, 1), (2, 5, 1, 'A', 'A', 1, 1, 1), (3, 4, 1, 'A', 'A', 1, 1, 1),
      (4, 1, 1, 'A', 'A', 1, 1, 1), (5, 2, 1, 'A', 'A', 1, 1, 1), (6, 6, 1, 'A', 'A', 1, 1, 1);)");
  auto listed = [&](const std::string& body) {
    const auto answer = call_text("get_kitchen_orders", body);
    auto orders = json::from_text<std::vector<restaurant::KitchenOrder>>(answer);
    EXPECT_TRUE(orders) << answer;
    std::vector<std::string> out;
    for (const auto& order : orders.value_or(std::vector<restaurant::KitchenOrder>{}))
      out.push_back(std::to_string(order.id.value_or(0)) + ":" + std::to_string(order.items.size()));
    return out;
  };
  EXPECT_EQ(listed("{}"), (std::vector<std::string>{"3:0", "2:1", "1:1", "4:2", "5:1"}));
  EXPECT_EQ(listed(R"({"statusFilter":"served"})"), (std::vector<std::string>{"4:2", "5:1"}));
  EXPECT_EQ(listed(R"({"statusFilter":"completed"})"), (std::vector<std::string>{"6:1"}));
  EXPECT_EQ(call_text("get_kitchen_orders", R"({"statusFilter":"lost"})"), "[]");

  session_.clear();
  EXPECT_EQ(call_text("get_kitchen_orders", "{}"), "ERR: Authentication required");
}

TEST_F(CounterKitchenOrdersTest, CancellingAWholeOrderRestocksArchivesAndFreesItsTable) {
  const auto soup = insert_product("A");
  const auto tea = insert_product("B");
  seed_floor_table(5);
  ASSERT_EQ(create("[" + line(soup, "A", 2, 5.0) + "," + line(tea, "B", 1, 5.0) + "]", "\"5\""), "1");
  ASSERT_EQ(create("[" + line(soup, "A", 1, 5.0) + "]", "\"5\""), "2");
  link_restaurant_order("ro-1", 1);
  link_restaurant_order("ro-2", 2);
  ASSERT_EQ(stock_of(soup), 7);

  // Another unpaid order still holds table 5; an empty reason is a reason.
  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":2,"reason":""})"), "null");
  EXPECT_EQ(table_state(5), "occupied|x|3|2026-03-01 09:00:00");
  EXPECT_EQ(restaurant_order_state("ro-2"), "closed||1|1");

  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":1})"), "null");
  EXPECT_EQ(stock_of(soup), 10);
  EXPECT_EQ(stock_of(tea), 10);
  EXPECT_EQ(table_state(5), "cleaning||0|");
  EXPECT_EQ(restaurant_order_state("ro-1"), "closed|Kitchen order cancelled|1|1");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales") + scalar_int("SELECT COUNT(*) FROM sale_items"), 0);
  EXPECT_EQ(text("SELECT group_concat(original_sale_id || '|' || device_id || '|' || total_amount_cents || '|' || "
                 "items_count || '|' || items_json || '|' || deleted_reason, ' ') "
                 "FROM (SELECT * FROM deleted_sales_history ORDER BY id)"),
            "2|kitchen|500|1|[[1,1]]| 1|kitchen|1500|2|[[1,2],[2,1]]|Kitchen order cancelled");

  // The archive holds no sale lines to bring back.
  const auto archived = scalar_int("SELECT id FROM deleted_sales_history WHERE original_sale_id = 1");
  EXPECT_EQ(call_text("restore_sale", "{\"deletedSaleId\":" + std::to_string(archived) + "}"),
            "ERR: A cancelled kitchen order cannot be restored");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(stock_of(soup), 10);
}

TEST_F(CounterKitchenOrdersTest, OnlyUnpaidOrdersCanBeCancelled) {
  const auto soup = insert_product("A");
  exec(R"(
    INSERT INTO sales (id, device_id, total_amount, items_count, kitchen_status, payment_status) VALUES
      (1, 't', 5, 1, 'completed', 'paid'), (2, 't', 5, 1, 'pending', NULL);
    INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal) VALUES
      (1, 1, 'A', 'A', 1, 5, 5), (2, 1, 'A', 'A', 1, 5, 5);)");
  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":1})"), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("partial_cancel_kitchen_items", R"({"orderId":1,"cancellations":[[1,1]],"reason":null})"),
            "ERR: Query returned no rows");
  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":9})"), "ERR: Query returned no rows");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items WHERE sale_id = 1"), 1);
  EXPECT_EQ(stock_of(soup), 10);
  // A NULL payment status is an unpaid one.
  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":2})"), "null");
  EXPECT_EQ(stock_of(soup), 11);

  sign_in("Tom", "technician");
  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":1})"), "ERR: Permission denied: kitchen.update");
}

TEST_F(CounterKitchenOrdersTest, TheOrderKindDecidesWhatAnIdNames) {
  const auto soup = insert_product("A");
  ASSERT_EQ(create("[" + line(soup, "A", 1, 5.0) + "]"), "1");
  ASSERT_EQ(create("[" + line(soup, "A", 2, 5.0) + "]"), "2");
  // Restaurant order 1 is linked to sale 2; restaurant order 2 to no sale.
  link_restaurant_order("ro-1", 2);
  exec("INSERT INTO restaurant_orders (public_id, service_status) VALUES ('ro-2', 'sent_to_kitchen')");

  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":1,"orderKind":"restaurant_order"})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE id = 1"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE id = 2"), 0);
  EXPECT_EQ(restaurant_order_state("ro-1"), "closed|Kitchen order cancelled|1|1");

  // A restaurant order id never reaches the sale that happens to share it.
  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":7,"orderKind":"restaurant_order"})"),
            "ERR: Query returned no rows");
  // An order no sale is linked to is cancelled as a restaurant order; its
  // refusals arrive as input refusals.
  exec("INSERT INTO restaurant_orders (public_id, service_status, payment_status, total_cents, paid_cents) "
       "VALUES ('ro-3', 'served', 'paid', 900, 900)");
  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":3,"orderKind":"restaurant_order"})"),
            "ERR: Invalid parameter name: cannot cancel a paid order");
  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":2,"orderKind":"restaurant_order","reason":"no show"})"),
            "null");
  EXPECT_EQ(restaurant_order_state("ro-2"), "closed|no show|1|1");
  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":2,"orderKind":"restaurant_order"})"),
            "ERR: Query returned no rows");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE id = 1"), 1);

  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":1,"orderKind":"table"})"),
            "ERR: Invalid parameter name: Unknown order kind 'table'");
  EXPECT_EQ(call_text("cancel_kitchen_order", R"({"orderId":1,"orderKind":"sale"})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(stock_of(soup), 10);
}

TEST_F(CounterKitchenOrdersTest, PartialCancelLowersLinesAndTheLastLineEndsTheOrder) {
  const auto soup = insert_product("A");
  const auto tea = insert_product("B");
  seed_floor_table(5);
  ASSERT_EQ(create("[" + line(soup, "A", 3, 3.5) + "," + line(tea, "B", 2, 2.0) + "]", "\"5\""), "1");
  ASSERT_EQ(create("[" + line(tea, "B", 1, 2.0) + "]"), "2");
  link_restaurant_order("ro-1", 1);
  auto order_state = [&] {
    return text("SELECT total_amount_cents || '|' || total_amount || '|' || items_count || '|' || "
                "(SELECT group_concat(quantity || 'x' || subtotal_cents, ',') FROM sale_items WHERE sale_id = 1) "
                "FROM sales WHERE id = 1");
  };
  const auto partial = [&](const std::string& pairs, const std::string& reason = "null") {
    return call_text("partial_cancel_kitchen_items",
                     R"({"orderId":1,"cancellations":)" + pairs + R"(,"reason":)" + reason + "}");
  };

  // Quantities of 0 or less leave a line alone.
  EXPECT_EQ(partial("[[1,1],[2,0],[2,-1]]"), "null");
  EXPECT_EQ(order_state(), "1100|11.0|4|2x700,2x400");
  EXPECT_EQ(stock_of(soup), 8);
  // More than the line holds removes it and restocks what it held.
  EXPECT_EQ(partial("[[1,5]]"), "null");
  EXPECT_EQ(order_state(), "400|4.0|2|2x400");
  EXPECT_EQ(stock_of(soup), 10);

  // The second pair finds its line gone: nothing of the call stays. A line
  // of another order is not this order's.
  EXPECT_EQ(partial("[[2,2],[2,1]]"), "ERR: Query returned no rows");
  EXPECT_EQ(partial("[[3,1]]"), "ERR: Query returned no rows");
  EXPECT_EQ(order_state(), "400|4.0|2|2x400");
  EXPECT_EQ(stock_of(tea), 7);

  EXPECT_EQ(partial("[[2,2]]", "\"guest left\""), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE id = 1"), 0);
  EXPECT_EQ(stock_of(tea), 9);
  EXPECT_EQ(table_state(5), "cleaning||0|");
  EXPECT_EQ(restaurant_order_state("ro-1"), "closed|guest left|1|1");
  EXPECT_EQ(text("SELECT device_id || '|' || total_amount_cents || '|' || items_json || '|' || deleted_reason "
                 "FROM deleted_sales_history WHERE original_sale_id = 1"),
            "kitchen|400|[[2,2]]|guest left");
}

}  // namespace
}  // namespace pos::test
