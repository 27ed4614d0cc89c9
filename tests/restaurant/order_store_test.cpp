// Reads of restaurant orders and items over seeded rows.
#include <gtest/gtest.h>

#include "restaurant/order_store.hpp"
#include "restaurant/restaurant_test_support.hpp"

namespace pos::test {
namespace {

using restaurant::RestaurantOrder;

class OrderStoreTest : public RestaurantTest {};

TEST_F(OrderStoreTest, CancelledOrderIsInvisibleButItsItemsAreListed) {
  auto table = insert_table(insert_floor(), 7);
  auto order = insert_order("rorder_1", {.table_id = table, .deleted_at = "2026-03-01 11:00:00"});
  insert_item(order);
  auto g = guard();
  auto got = restaurant::get_order(*g, order);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_FALSE(got->has_value());
  auto loaded = restaurant::load_order(*g, order);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message, "Query returned no rows");
  auto active = restaurant::get_active_order_for_table(*g, table);
  ASSERT_TRUE(active);
  EXPECT_FALSE(active->has_value());
  auto items = restaurant::list_order_items(*g, order);
  ASSERT_TRUE(items);
  EXPECT_EQ(items->size(), 1u);
}

}  // namespace
}  // namespace pos::test
