// Migration v49: restaurant sales become orders and items, the settings-held
// recipes, waste entries, modifier groups and wait list are imported (what
// cannot be imported is kept in the quarantine table), the table rules hold,
// and a migration that cannot build its tables leaves nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/schema_probe.hpp"
#include "v025_database_fixture.hpp"

namespace pos::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class RestaurantMigration : public V25Database {
 protected:
  bool refused(db::Connection& c, const char* sql) {
    auto done = db::conn_execute_no_params(c, sql);
    return !done && db::is_constraint_violation(done.error());
  }
};

TEST_F(RestaurantMigration, RestaurantSalesBecomeOrdersWithTheirItems) {
  auto g = guard();
  exec(*g, R"sql(
    INSERT INTO users (id, name) VALUES (1, 'Ana');
    INSERT INTO products (id, barcode, name) VALUES (1, 'SOUP', 'Soup');
    INSERT INTO floors (id, name) VALUES (1, 'Main');
    INSERT INTO floor_tables (id, number, floor_id) VALUES (1, 5, 1), (2, 6, 1);
    INSERT INTO sales (id, timestamp, table_number, order_type, kitchen_status, payment_status, total_amount_cents,
                       subtotal_cents, cashier_id, started_at) VALUES
      (1, '2024-05-01 10:00:00', '5', NULL, 'ready', NULL, 1500, NULL, 1, '2024-05-01 10:01:00'),
      (2, '2024-05-01 11:00:00', NULL, 'takeout', 'completed', 'paid', 800, 700, 1, NULL),
      (3, '2024-05-01 12:00:00', NULL, NULL, 'completed', 'paid', 300, 300, 1, NULL),
      (4, '2024-05-01 13:00:00', '6', 'dine_in', 'pending', 'unpaid', 100, 100, 1, NULL),
      (5, '2024-05-01 13:30:00', '6', 'dine_in', 'pending', 'unpaid', 200, 200, 1, NULL),
      (6, '2024-05-01 14:00:00', NULL, 'delivery', 'preparing', 'unpaid', 900, 900, 42, NULL),
      (7, '2024-05-01 15:00:00', '77', 'dine_in', 'served', 'partial', 400, 400, NULL, NULL);
    INSERT INTO sale_items (id, sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents,
                            subtotal, subtotal_cents, item_status) VALUES
      (10, 1, 1, 'SOUP', 'Soup', 2, 2.5, 0, 5.0, 0, 'ready'),
      (11, 6, 99, 'GONE', 'Old dish', 1, 9.0, 900, 9.0, 900, 'cooking'),
      (12, 3, 1, 'SOUP', 'Soup', 1, 3.0, 300, 3.0, 300, 'served');
  )sql");
  ASSERT_TRUE(migrate(*g));

  // public id, table, server, server name, type, service, payment, total, paid, balance, opened, kitchen, closed
  EXPECT_THAT(
      rows(*g, "SELECT public_id, table_id, server_id, server_name_at_creation, order_type, service_status, "
               "payment_status, total_cents, paid_cents, balance_cents, opened_at, sent_to_kitchen_at, closed_at "
               "FROM restaurant_orders ORDER BY legacy_sale_id"),
      ElementsAreArray({
          "rorder_1|1|1|Ana|dine_in|ready|unpaid|1500|0|1500|2024-05-01 10:00:00|2024-05-01 10:01:00|<null>",
          "rorder_2|<null>|1|Ana|takeout|closed|paid|800|800|0|2024-05-01 11:00:00|<null>|2024-05-01 11:00:00",
          // Sale 5 would be a second open order on table 6: it stays a sale only.
          "rorder_4|2|1|Ana|dine_in|sent_to_kitchen|unpaid|100|0|100|2024-05-01 13:00:00|<null>|<null>",
          // The cashier account is gone: the order has no server, but it exists.
          "rorder_6|<null>|<null>|<null>|delivery|preparing|unpaid|900|0|900|2024-05-01 14:00:00|<null>|<null>",
          "rorder_7|<null>|<null>|<null>|dine_in|served|partial|400|0|400|2024-05-01 15:00:00|<null>|<null>",
      }));
  EXPECT_THAT(rows(*g, "SELECT o.public_id, i.product_id, i.barcode, i.quantity, i.unit_price_cents, i.total_cents, "
                       "i.kitchen_status, i.modifiers_json FROM restaurant_order_items i "
                       "JOIN restaurant_orders o ON o.id = i.order_id ORDER BY i.legacy_sale_item_id"),
              ElementsAre("rorder_1|1|SOUP|2|250|500|ready|[]", "rorder_6|<null>|GONE|1|900|900|pending|[]"));
}

TEST_F(RestaurantMigration, SettingsListsAreImportedAndWhatCannotBeImportedIsKept) {
  auto g = guard();
  exec(*g, R"sql(
    INSERT INTO settings (key, value) VALUES ('pos_recipes', '[
      {"id":"r1","product_barcode":"B1","product_name":"Soup","total_cost":12.345,"yield_unit":"bowl",
       "ingredients":[{"product_barcode":"I1","product_name":"Leek","quantity":0.5,"unit":"kg","cost_per_unit":1.1}]},
      {"product_barcode":""},
      {"id":"r2","product_barcode":"B1","ingredients":[{"product_barcode":"I2"}]},
      {"product_barcode":"B3","total_cost":"12"}]');
    INSERT INTO settings (key, value) VALUES ('pos_waste_entries', '[
      {"product_barcode":"W1","product_name":"Bread","unit_cost":1.5,"quantity":3,"reason_details":"burnt",
       "notes":"other text","recorded_at":"2024-01-01 09:00:00"}]');
    INSERT INTO settings (key, value) VALUES ('modifier_groups', '[
      {"name":"Size","modifiers":[{"name":"Large","price":0.5,"is_default":true}]},
      {"name":"Extras","selection_type":"multiple","modifiers":[{"name":"Cheese","price":1,"is_active":false}]},
      {"id":"g1","name":"Milk"},
      {"id":"g1","name":"Milk again"},
      {"id":7,"name":"Sauce","is_required":true,"max_selections":2},
      {"name":"Odd","selection_type":"several"}]');
    INSERT INTO settings (key, value) VALUES ('pos_wait_list', '{"name":"not a list"}');
  )sql");
  LogCapture log;
  ASSERT_TRUE(migrate(*g));

  EXPECT_THAT(rows(*g, "SELECT product_barcode, product_name, yield_quantity, yield_unit, total_cost_cents, legacy_id "
                       "FROM recipes ORDER BY id"),
              ElementsAre("B1|Soup|1|bowl|1235|r1", "B3||1||0|<null>"));
  EXPECT_THAT(rows(*g, "SELECT product_barcode, product_name, quantity, unit, cost_per_unit_cents FROM recipe_ingredients"),
              ElementsAre("I1|Leek|0.5|kg|110"));
  EXPECT_THAT(rows(*g, "SELECT product_barcode, unit_cost_cents, total_cost_cents, reason, notes, recorded_at "
                       "FROM waste_log"),
              ElementsAre("W1|150|450|other|burnt|2024-01-01 09:00:00"));

  // Groups without an id each get one of their own instead of colliding.
  EXPECT_THAT(rows(*g, "SELECT public_id, name, selection_type, is_required, max_selections FROM modifier_groups "
                       "ORDER BY id"),
              ElementsAre("migrated_element_0|Size|single|0|1", "migrated_element_1|Extras|multiple|0|1",
                          "migrated_g1|Milk|single|0|1", "migrated_7|Sauce|single|1|2"));
  EXPECT_THAT(rows(*g, "SELECT g.name, m.name, m.price_cents, m.is_default, m.is_active FROM modifiers m "
                       "JOIN modifier_groups g ON g.id = m.group_id ORDER BY m.id"),
              ElementsAre("Size|Large|50|1|1", "Extras|Cheese|100|0|0"));

  EXPECT_THAT(rows(*g, "SELECT source_key, element_index FROM restaurant_import_quarantine ORDER BY id"),
              ElementsAre("pos_recipes|1", "pos_recipes|2", "modifier_groups|3", "modifier_groups|5"));
  EXPECT_THAT(text(*g, "SELECT element_json FROM restaurant_import_quarantine WHERE element_index = 3"),
              HasSubstr("Milk again"));
  EXPECT_THAT(rows(*g, "SELECT * FROM wait_list"), IsEmpty());

  EXPECT_TRUE(has_line(log, "info|v49: imported 4 recipes from settings blob"));
  EXPECT_TRUE(has_line(log, "info|v49: imported 1 waste entries from settings blob"));
  EXPECT_TRUE(has_line(log, "info|v49: imported 6 modifier groups from settings blob"));
  for (const auto& line : log.lines()) EXPECT_THAT(line, Not(HasSubstr("wait-list"))) << "no list, no line";
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM settings WHERE key IN "
                           "('pos_recipes', 'pos_waste_entries', 'modifier_groups', 'pos_wait_list')"),
            4)
      << "the settings lists stay in place";
}

TEST_F(RestaurantMigration, WaitListEntriesTakeTheirNameFromEitherMember) {
  auto g = guard();
  exec(*g, R"sql(INSERT INTO settings (key, value) VALUES ('pos_wait_list', '[
      {"name":"Rita","party_size":4,"phone":"0600"},
      {"customer_name":"","name":"Skipped"},
      {"customer_name":"Sam","quoted_minutes":15,"notes":"window"},
      []]');)sql");
  LogCapture log;
  ASSERT_TRUE(migrate(*g));
  EXPECT_THAT(rows(*g, "SELECT customer_name, phone, party_size, quoted_minutes, notes, seated_at, removed_at "
                       "FROM wait_list ORDER BY id"),
              ElementsAre("Rita|0600|4|<null>|<null>|<null>|<null>", "Sam|<null>|1|15|window|<null>|<null>"));
  EXPECT_THAT(rows(*g, "SELECT element_index, reason FROM restaurant_import_quarantine ORDER BY id"),
              ElementsAre("1|no customer name", "3|no customer name"));
  EXPECT_TRUE(has_line(log, "info|v49: imported 4 wait-list entries from settings blob"));
}

TEST_F(RestaurantMigration, OneOpenOrderAndOneOpenSessionPerTable) {
  auto g = guard();
  exec(*g, "INSERT INTO floors (id, name) VALUES (1, 'Main'); "
           "INSERT INTO floor_tables (id, number, floor_id) VALUES (1, 1, 1), (2, 2, 1);");
  ASSERT_TRUE(migrate(*g));

  exec(*g, "INSERT INTO restaurant_orders (public_id, table_id) VALUES ('a', 1)");
  EXPECT_TRUE(refused(*g, "INSERT INTO restaurant_orders (public_id, table_id) VALUES ('b', 1)"));
  exec(*g, "UPDATE restaurant_orders SET payment_status = 'paid' WHERE public_id = 'a'");
  exec(*g, "INSERT INTO restaurant_orders (public_id, table_id) VALUES ('c', 1)");
  exec(*g, "INSERT INTO restaurant_orders (public_id, order_type) VALUES ('d', 'takeout'), ('e', 'takeout')");
  EXPECT_TRUE(refused(*g, "INSERT INTO restaurant_orders (public_id, service_status) VALUES ('f', 'cooking')"));

  exec(*g, "INSERT INTO table_sessions (table_id) VALUES (2)");
  EXPECT_TRUE(refused(*g, "INSERT INTO table_sessions (table_id) VALUES (2)"));
  exec(*g, "UPDATE table_sessions SET closed_at = datetime('now') WHERE table_id = 2");
  exec(*g, "INSERT INTO table_sessions (table_id) VALUES (2)");

  exec(*g, "INSERT INTO restaurant_payments (order_id, method, amount_cents) "
           "SELECT id, 'cash', 100 FROM restaurant_orders WHERE public_id = 'c'");
  EXPECT_TRUE(refused(*g, "DELETE FROM restaurant_orders WHERE public_id = 'c'")) << "an order with payments stays";
}

TEST_F(RestaurantMigration, ATableThatCannotTakeItsRequiredIndexLeavesNothingBehind) {
  auto g = guard();
  // A table of that name from a trial build, without the column the rule needs.
  exec(*g, R"(CREATE TABLE restaurant_orders (id INTEGER PRIMARY KEY, public_id TEXT);
    INSERT INTO settings (key, value) VALUES ('pos_recipes', '[{"product_barcode":"B1"}]');)");
  LogCapture log;
  auto run = migrate(*g);
  ASSERT_FALSE(run);
  EXPECT_FALSE(db::table_exists(*g, "recipes").value());
  EXPECT_FALSE(db::table_exists(*g, "restaurant_import_quarantine").value());
  EXPECT_EQ(setting(*g, "db_schema_version"), "48");
  EXPECT_EQ(setting(*g, "pos_recipes"), R"([{"product_barcode":"B1"}])");
  EXPECT_TRUE(has_line(log, "info|Migration v49 failed, rolling back: " + run.error().message));
}

}  // namespace
}  // namespace pos::test
