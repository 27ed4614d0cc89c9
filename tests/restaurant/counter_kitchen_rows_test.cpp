// Counter kitchen orders read from seeded sales and their lines, and their
// JSON forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/statement.hpp"
#include "restaurant/kitchen_order_rows.hpp"
#include "restaurant/restaurant_test_support.hpp"

namespace pos::test {
namespace {

class CounterKitchenRowsTest : public RestaurantTest {
 protected:
  Result<std::vector<restaurant::KitchenOrder>> joined_orders() {
    auto g = guard();
    auto rows = db::query_rows(*g,
                               "SELECT " + std::string(restaurant::kKitchenOrderColumns) + ", " +
                                   std::string(restaurant::kOrderItemRowColumns) +
                                   " FROM sales s LEFT JOIN sale_items si ON si.sale_id = s.id ORDER BY s.id, si.id",
                               {}, restaurant::read_kitchen_order_line_row);
    if (!rows) return std::unexpected(rows.error());
    return restaurant::group_kitchen_order_lines(std::move(*rows));
  }
};

TEST_F(CounterKitchenRowsTest, JoinedRowsGroupIntoOrdersWithDefaultsAndCents) {
  exec("INSERT INTO products (id, barcode, name, price) VALUES (5, 'B5', 'Soup', 3.5), (6, 'B6', 'Tea', 5.34)");
  // Sale 1: no lines, no time, every kitchen column NULL. Sale 2: two lines, the first
  // with its NULL status and category, the second with only the older real
  // price columns filled.
  exec("INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, order_type, "
       "kitchen_status) VALUES (1, NULL, 'till-1', 0, 0, 0, NULL, NULL)");
  exec("INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, table_number, "
       "order_type, order_notes, kitchen_status, started_at) VALUES (2, '2026-03-01 10:05:00', 'till-1', 12.34, 0, 3, "
       "'7', 'takeaway', 'no salt', 'preparing', '2026-03-01 10:06:00')");
  exec("INSERT INTO sale_items (id, sale_id, product_id, barcode, product_name, quantity, unit_price, "
       "unit_price_cents, subtotal, subtotal_cents, item_notes, item_status, category, prep_time) VALUES "
       "(10, 2, 5, 'B5', 'Soup', 2, 3.5, 350, 7, 700, 'hot', NULL, NULL, 12), "
       "(11, 2, 6, 'B6', 'Tea', 1, 5.34, 0, 5.34, 0, NULL, 'ready', 'Drinks', NULL)");

  auto orders = joined_orders();
  ASSERT_TRUE(orders) << orders.error().message;
  ASSERT_EQ(orders->size(), 2u);
  EXPECT_EQ(json::to_text((*orders)[0]),
            "{\"id\":1,\"timestamp\":\"\",\"device_id\":\"till-1\",\"total_amount\":0.0,"
            "\"items_count\":0,\"table_number\":null,\"order_type\":\"dine_in\",\"order_notes\":null,"
            "\"kitchen_status\":\"completed\",\"started_at\":null,\"ready_at\":null,\"served_at\":null,\"items\":[]}");
  const auto& two = (*orders)[1];
  EXPECT_EQ(two.total_amount, 12.34);
  EXPECT_EQ(two.kitchen_status, "preparing");
  ASSERT_EQ(two.items.size(), 2u);
  EXPECT_EQ(json::to_text(two.items[0]),
            "{\"id\":10,\"sale_id\":2,\"product_id\":5,\"barcode\":\"B5\",\"product_name\":\"Soup\",\"quantity\":2,"
            "\"unit_price\":3.5,\"subtotal\":7.0,\"item_notes\":\"hot\",\"item_status\":\"pending\",\"category\":\"\","
            "\"prep_time\":12}");
  EXPECT_EQ(two.items[1].unit_price, 5.34);
  EXPECT_EQ(two.items[1].subtotal, 5.34);
  EXPECT_EQ(two.items[1].item_status, "ready");
  EXPECT_EQ(two.items[1].category, "Drinks");
  EXPECT_FALSE(two.items[1].prep_time.has_value());

  // The unpaid summary reads a NULL kitchen status as "pending"; a line read
  // alone keeps its defaults.
  auto g = guard();
  auto summary = db::query_rows(*g, "SELECT " + std::string(restaurant::kKitchenOrderColumns) + " FROM sales s WHERE s.id = 1",
                                {}, restaurant::read_unpaid_order_summary_row);
  ASSERT_TRUE(summary) << summary.error().message;
  ASSERT_EQ(summary->size(), 1u);
  EXPECT_EQ((*summary)[0].kitchen_status, "pending");
  EXPECT_EQ((*summary)[0].order_type, "dine_in");
  auto lines = db::query_rows(*g, "SELECT " + std::string(restaurant::kOrderItemRowColumns) +
                                      " FROM sale_items si WHERE si.sale_id = 2 ORDER BY si.id",
                              {}, restaurant::read_order_item_row);
  ASSERT_TRUE(lines) << lines.error().message;
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_EQ((*lines)[0], two.items[0]);
}

TEST_F(CounterKitchenRowsTest, OneBadLineFailsTheWholeList) {
  exec("INSERT INTO products (id, barcode, name, price) VALUES (5, 'B5', 'Soup', 1)");
  exec("INSERT INTO sales (id, timestamp, device_id, total_amount, items_count, kitchen_status) "
       "VALUES (1, '2026-03-01 10:00:00', 'till-1', 1, 1, 'pending')");
  exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal) "
       "VALUES (1, 5, 'B5', 'Soup', 3000000000, 1, 1)");
  EXPECT_FALSE(joined_orders());
}

TEST(KitchenItemsJson, WritesProductQuantityPairs) {
  EXPECT_EQ(restaurant::kitchen_items_json({{12, 2}, {7, 1}}), "[[12,2],[7,1]]");
  EXPECT_EQ(restaurant::kitchen_items_json({{3, -1}}), "[[3,-1]]");
  EXPECT_EQ(restaurant::kitchen_items_json({}), "[]");
}

}  // namespace
}  // namespace pos::test
