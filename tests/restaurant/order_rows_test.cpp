// Readers of the other dining-room lists over seeded rows: reservations,
// recipes, modifiers, modifier links and the tax items of a restaurant sale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "json/writer.hpp"
#include "restaurant/restaurant_rows.hpp"
#include "restaurant/restaurant_test_support.hpp"

namespace pos::test {
namespace {

class OrderRowsTest : public RestaurantTest {};

std::vector<std::string> texts(const std::vector<json::Value>& values) {
  std::vector<std::string> out;
  for (const auto& v : values) out.push_back(json::json_value_to_text(v));
  return out;
}

TEST_F(OrderRowsTest, ReservationAndRecipeRowsBecomeObjectsWithEveryColumn) {
  auto table = insert_table(insert_floor(), 1);
  exec("INSERT INTO reservations (table_id, customer_name, customer_phone, party_size, reserved_date, reserved_time, "
       "reserved_at_utc, notes, status, created_at) VALUES (" + std::to_string(table) +
       ", 'Lina', NULL, 4, '2026-03-02', '20:00', '2026-03-02T19:00:00Z', NULL, 'pending', '2026-03-01 09:00:00')");
  auto g = guard();
  auto reservations = db::query_rows(
      *g,
      "SELECT id, table_id, customer_name, customer_phone, party_size, reserved_date, reserved_time, reserved_at_utc, "
      "timezone_name, duration_minutes, notes, status, created_at FROM reservations",
      {}, restaurant::read_reservation_row);
  ASSERT_TRUE(reservations) << reservations.error().message;
  EXPECT_EQ(texts(*reservations),
            std::vector<std::string>{
                "{\"created_at\":\"2026-03-01 09:00:00\",\"customer_name\":\"Lina\",\"customer_phone\":null,"
                "\"duration_minutes\":90,\"id\":1,\"notes\":null,\"party_size\":4,\"reserved_at_utc\":\"2026-03-02T19:00:00Z\","
                "\"reserved_date\":\"2026-03-02\",\"reserved_time\":\"20:00\",\"status\":\"pending\",\"table_id\":" +
                std::to_string(table) + ",\"timezone_name\":\"UTC\"}"});

  ASSERT_TRUE(db::conn_execute_batch(
      *g, "INSERT INTO recipes (product_barcode, product_name, yield_quantity, total_cost_cents, food_cost_percent, "
          "created_at, updated_at) VALUES ('B1', 'Tagine', 2.5, 1234, 1e999, '2026-03-01 08:00:00', '2026-03-01 08:30:00')"));
  auto recipes = db::query_rows(
      *g,
      "SELECT r.id, r.product_barcode, r.product_name, r.yield_quantity, r.yield_unit, r.prep_time_minutes, "
      "r.instructions, r.total_cost_cents, r.food_cost_percent, r.legacy_id, r.created_at, r.updated_at "
      "FROM recipes r WHERE r.deleted_at IS NULL ORDER BY r.product_name ASC",
      {}, restaurant::read_recipe_row);
  ASSERT_TRUE(recipes) << recipes.error().message;
  ASSERT_EQ(recipes->size(), 1u);
  EXPECT_EQ(json::json_value_to_text((*recipes)[0]),
            "{\"created_at\":\"2026-03-01 08:00:00\",\"food_cost_percent\":null,\"id\":1,\"instructions\":\"\","
            "\"legacy_id\":null,\"prep_time_minutes\":0,\"product_barcode\":\"B1\",\"product_name\":\"Tagine\","
            "\"total_cost_cents\":1234,\"updated_at\":\"2026-03-01 08:30:00\",\"yield_quantity\":2.5,\"yield_unit\":null}");

  // A party size beyond 32 bits fails the whole list.
  ASSERT_TRUE(db::conn_execute_batch(*g, "UPDATE reservations SET party_size = 2147483648"));
  auto broken = db::query_rows(
      *g,
      "SELECT id, table_id, customer_name, customer_phone, party_size, reserved_date, reserved_time, reserved_at_utc, "
      "timezone_name, duration_minutes, notes, status, created_at FROM reservations",
      {}, restaurant::read_reservation_row);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message, "Integer 2147483648 out of range at index 4");
}

TEST_F(OrderRowsTest, ModifierRowsLinksAndSaleTaxItems) {
  exec("INSERT INTO modifier_groups (public_id, name, selection_type) VALUES ('g1', 'Sides', 'single');"
       "INSERT INTO modifiers (group_id, name, price_cents, is_default, is_active) VALUES (1, 'Fries', 150, 2, 0);"
       "INSERT INTO product_modifier_links (product_barcode, group_id) VALUES ('B9', 1);");
  {
    auto g = guard();
    auto modifiers = db::query_rows(*g,
                                    "SELECT id, name, price_cents, is_default, is_active FROM modifiers "
                                    "WHERE group_id = ?1 AND deleted_at IS NULL ORDER BY name ASC",
                                    {1}, restaurant::read_modifier_row);
    ASSERT_TRUE(modifiers) << modifiers.error().message;
    EXPECT_EQ(texts(*modifiers), std::vector<std::string>{
                                     "{\"id\":1,\"is_active\":false,\"is_default\":true,\"name\":\"Fries\",\"price_cents\":150}"});
    auto groups = db::query_rows(*g, "SELECT group_id FROM product_modifier_links WHERE product_barcode = ?1", {"B9"},
                                 restaurant::read_product_modifier_group_id_row);
    ASSERT_TRUE(groups);
    EXPECT_EQ(*groups, std::vector<std::int64_t>{1});
  }

  exec("INSERT INTO products (id, barcode, name, price, price_cents, stock_quantity, category, tax_rate_id) "
       "VALUES (1, 'P1', 'Tea', 2.0, 200, 10, 'Drinks', 7);"
       "INSERT INTO products (id, barcode, name, price, price_cents, stock_quantity) VALUES (2, 'P2', 'Bread', 1.0, 100, 10);"
       "INSERT INTO sales (id, timestamp, device_id, total_amount, items_count) VALUES (5, '2026-03-01 10:00:00', 'd', 5.0, 2);"
       "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
       "subtotal, subtotal_cents, category) VALUES (5, 1, 'P1', 'Tea', 2, 2.0, 200, 4.0, 400, 'Stale');"
       "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
       "subtotal, subtotal_cents, category) VALUES (5, 2, 'P2', 'Bread', 1, 1.0, 100, 1.0, 100, 'Bakery');");
  auto g = guard();
  auto items = db::query_rows(*g, restaurant::kSaleTaxItemsSql, {5}, restaurant::read_restaurant_sale_tax_item_row);
  ASSERT_TRUE(items) << items.error().message;
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0], (restaurant::SaleTaxItem{"P1", "Drinks", 7, 2, 400}));
  // The product's own category wins over the one stored with the line; no tax rule is none.
  EXPECT_EQ((*items)[1].category, "General");
  EXPECT_EQ((*items)[1].tax_rule_id, std::nullopt);
}

}  // namespace
}  // namespace pos::test
