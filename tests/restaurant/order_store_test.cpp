// Reads of restaurant orders, items and payments over seeded rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/statement.hpp"
#include "restaurant/order_store.hpp"
#include "restaurant/restaurant_rows.hpp"
#include "restaurant/restaurant_test_support.hpp"

namespace pos::test {
namespace {

class OrderStoreTest : public RestaurantTest {};

std::vector<std::string> public_ids(const std::vector<restaurant::RestaurantOrder>& orders) {
  std::vector<std::string> ids;
  for (const auto& o : orders) ids.push_back(o.public_id);
  return ids;
}

TEST_F(OrderStoreTest, CancelledOrderIsInvisibleButItsItemsAreListed) {
  auto table = insert_table(insert_floor(), 7);
  auto order = insert_order("rorder_1", {.table_id = table, .service_status = "preparing",
                                         .deleted_at = "2026-03-01 11:00:00"});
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
  auto kitchen = restaurant::list_active_kitchen_orders(*g, 10);
  ASSERT_TRUE(kitchen);
  EXPECT_TRUE(kitchen->empty());
  auto items = restaurant::list_order_items(*g, order);
  ASSERT_TRUE(items);
  EXPECT_EQ(items->size(), 1u);
}

TEST_F(OrderStoreTest, ActiveOrderOfATableIsTheUnpaidOrPartOpenOne) {
  auto floor = insert_floor();
  struct Case {
    const char* name;
    OrderSeed seed;
    bool active;
  };
  const std::vector<Case> cases = {
      {"unpaid", {.service_status = "new", .payment_status = "unpaid"}, true},
      {"partial", {.service_status = "served", .payment_status = "partial"}, true},
      {"paid", {.service_status = "served", .payment_status = "paid"}, false},
      {"refunded", {.service_status = "served", .payment_status = "refunded"}, false},
      {"closed", {.service_status = "closed", .payment_status = "unpaid"}, false},
      {"cancelled", {.service_status = "new", .payment_status = "unpaid", .deleted_at = "2026-03-01 12:00:00"}, false},
  };
  std::int64_t number = 1;
  for (auto c : cases) {
    auto table = insert_table(floor, number++);
    c.seed.table_id = table;
    insert_order(std::string("rorder_") + c.name, c.seed);
    auto found = restaurant::db_restaurant_get_active_order_for_table(*db_, table);
    ASSERT_TRUE(found) << c.name << ": " << found.error().message;
    EXPECT_EQ(found->has_value(), c.active) << c.name;
    auto answered = restaurant::restaurant_get_active_order_for_table(*db_, table);
    ASSERT_TRUE(answered);
    const std::string& text = *answered;
    if (c.active)
      EXPECT_NE(text.find(std::string("\"public_id\":\"rorder_") + c.name + "\""), std::string::npos) << text;
    else
      EXPECT_EQ(text, "null") << c.name;
  }

  // A paid order next to a newer open one: the open one is the active order.
  auto shared = insert_table(floor, 50);
  insert_order("rorder_old_paid", {.table_id = shared, .payment_status = "paid", .opened_at = "2026-03-01 09:00:00"});
  insert_order("rorder_open", {.table_id = shared, .opened_at = "2026-03-01 09:30:00"});
  auto found = restaurant::db_restaurant_get_active_order_for_table(*db_, shared);
  ASSERT_TRUE(found && found->has_value());
  EXPECT_EQ((*found)->public_id, "rorder_open");
}

TEST_F(OrderStoreTest, KitchenListIsOldestFirstAndReadsAtLeastOneRow) {
  insert_order("rorder_new", {.service_status = "new", .opened_at = "2026-03-01 08:00:00"});
  insert_order("rorder_closed", {.service_status = "closed", .opened_at = "2026-03-01 08:00:00"});
  insert_order("rorder_served", {.service_status = "served", .opened_at = "2026-03-01 10:00:00"});
  insert_order("rorder_ready", {.service_status = "ready", .opened_at = "2026-03-01 09:30:00"});
  insert_order("rorder_prep", {.service_status = "preparing", .opened_at = "2026-03-01 09:00:00"});
  insert_order("rorder_sent", {.service_status = "sent_to_kitchen", .opened_at = "2026-03-01 11:00:00"});

  auto all = restaurant::db_restaurant_list_active_kitchen_orders(*db_, 100);
  ASSERT_TRUE(all) << all.error().message;
  EXPECT_EQ(public_ids(*all), (std::vector<std::string>{"rorder_prep", "rorder_ready", "rorder_served", "rorder_sent"}));
  for (std::int64_t limit : {0, -5, 1}) {
    auto few = restaurant::db_restaurant_list_active_kitchen_orders(*db_, limit);
    ASSERT_TRUE(few);
    EXPECT_EQ(public_ids(*few), std::vector<std::string>{"rorder_prep"}) << limit;
  }
  auto two = restaurant::db_restaurant_list_active_kitchen_orders(*db_, 2);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->size(), 2u);
}

TEST_F(OrderStoreTest, OrderJsonHasEveryKeyInRecordOrder) {
  auto table = insert_table(insert_floor(), 3);
  auto order = insert_order("rorder_json", {.table_id = table, .total_cents = 1250});
  exec("UPDATE restaurant_orders SET updated_at = '2026-03-01 10:05:00' WHERE id = " + std::to_string(order));
  auto found = restaurant::db_restaurant_get_order(*db_, order);
  ASSERT_TRUE(found && found->has_value());
  EXPECT_EQ(restaurant::json_text_from_restaurant_order(*found),
            "{\"id\":" + std::to_string(order) + ",\"public_id\":\"rorder_json\",\"table_id\":" + std::to_string(table) +
                ",\"table_session_id\":null,\"server_id\":null,\"server_name_at_creation\":null,"
                "\"guest_count\":1,\"order_type\":\"dine_in\",\"service_status\":\"new\",\"payment_status\":\"unpaid\","
                "\"currency\":\"MAD\",\"subtotal_cents\":0,\"discount_cents\":0,\"tax_cents\":0,"
                "\"service_charge_cents\":0,\"tip_cents\":0,\"total_cents\":1250,\"paid_cents\":0,"
                "\"balance_cents\":1250,\"opened_at\":\"2026-03-01 10:00:00\",\"sent_to_kitchen_at\":null,"
                "\"ready_at\":null,\"served_at\":null,\"closed_at\":null,\"voided_at\":null,\"void_reason\":null,"
                "\"legacy_sale_id\":null,\"created_by\":null,\"updated_at\":\"2026-03-01 10:05:00\"}");
}

TEST_F(OrderStoreTest, GuestCountBeyondThirtyTwoBitsFailsTheReadInsteadOfWrapping) {
  auto order = insert_order("rorder_big");
  exec("UPDATE restaurant_orders SET guest_count = 4294967297 WHERE id = " + std::to_string(order));
  auto found = restaurant::db_restaurant_get_order(*db_, order);
  ASSERT_FALSE(found);
  EXPECT_NE(found.error().message.find("4294967297"), std::string::npos) << found.error().message;
}

TEST_F(OrderStoreTest, ItemsReadWithWholeQuantitiesNullProductAndStoredModifiers) {
  auto order = insert_order("rorder_items");
  struct Case {
    double stored;
    std::int32_t read;
  };
  const std::vector<Case> quantities = {{2.5, 2}, {-1.5, -1}, {3, 3}, {1e12, 2147483647}, {-1e12, -2147483648}};
  std::vector<std::int64_t> ids;
  for (const auto& q : quantities) {
    auto id = insert_item(order, {.quantity = 1});
    auto g = guard();
    ASSERT_TRUE(db::conn_execute(*g, "UPDATE restaurant_order_items SET quantity = ?1 WHERE id = ?2", {q.stored, id}));
    ids.push_back(id);
  }
  auto g = guard();
  for (std::size_t i = 0; i < quantities.size(); ++i) {
    auto item = restaurant::load_order_item(*g, ids[i]);
    ASSERT_TRUE(item) << item.error().message;
    EXPECT_EQ(item->quantity, quantities[i].read) << quantities[i].stored;
  }
  EXPECT_EQ(restaurant::quantity_from_real(std::nan("")), 0);

  auto full = restaurant::load_order_item(*g, ids[2]);
  ASSERT_TRUE(full);
  EXPECT_EQ(json::to_text(*full),
            "{\"id\":" + std::to_string(ids[2]) + ",\"order_id\":" + std::to_string(order) +
                ",\"product_id\":null,\"barcode\":\"\",\"name\":\"Soup\",\"quantity\":3,\"unit_price_cents\":500,"
                "\"discount_cents\":0,\"tax_cents\":0,\"service_charge_cents\":0,\"total_cents\":500,"
                "\"modifiers_json\":\"[]\",\"course\":0,\"station\":null,\"kitchen_status\":\"pending\","
                "\"fired_at\":null,\"ready_at\":null,\"served_at\":null,\"voided_at\":null,\"void_reason\":null,"
                "\"comp_reason\":null,\"comp_user_id\":null,\"seat_number\":null,\"created_at\":\"2026-03-01 10:00:00\","
                "\"updated_at\":\"" + full->updated_at + "\"}");

  auto missing = restaurant::load_order_item(*g, 999999);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "item read failed: Query returned no rows");
}

TEST_F(OrderStoreTest, ItemsListedByCourseThenCreationWhateverTheirStatus) {
  auto order = insert_order("rorder_courses");
  auto other = insert_order("rorder_other");
  insert_item(other, {.name = "Elsewhere"});
  insert_item(order, {.name = "Dessert", .course = 2, .created_at = "2026-03-01 10:00:00"});
  insert_item(order, {.name = "Late drink", .course = 0, .kitchen_status = "voided", .created_at = "2026-03-01 10:20:00"});
  insert_item(order, {.name = "Bread", .course = 0, .kitchen_status = "comped", .created_at = "2026-03-01 10:10:00"});
  insert_item(order, {.name = "Main", .course = 1, .kitchen_status = "served", .created_at = "2026-03-01 09:00:00"});
  auto items = restaurant::db_restaurant_list_order_items(*db_, order);
  ASSERT_TRUE(items) << items.error().message;
  std::vector<std::string> names;
  for (const auto& i : *items) names.push_back(i.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Bread", "Late drink", "Main", "Dessert"}));

  // One unreadable row fails the whole list.
  exec("UPDATE restaurant_order_items SET course = 'first' WHERE name = 'Main'");
  auto broken = restaurant::db_restaurant_list_order_items(*db_, order);
  EXPECT_FALSE(broken);
}

TEST_F(OrderStoreTest, PaymentRowReadsEveryColumnAndKeepsCreditCustomerAsText) {
  auto order = insert_order("rorder_pay");
  auto paid = insert_payment(order, 1500, "card");
  exec("UPDATE restaurant_payments SET tip_cents = 200, credit_customer_id = '42', split_payment_id = 9, "
       "notes = 'table split' WHERE id = " + std::to_string(paid));
  auto reversal = insert_payment(order, -1500, "card", "2026-03-01 10:40:00");
  exec("UPDATE restaurant_payments SET reversal_of_payment_id = " + std::to_string(paid) + " WHERE id = " +
       std::to_string(reversal));

  auto g = guard();
  const std::string sql = "SELECT " + std::string(restaurant::kPaymentColumns) +
                          " FROM restaurant_payments WHERE order_id = ?1 ORDER BY captured_at ASC, id ASC";
  auto rows = db::query_rows(*g, sql, {order}, restaurant::read_restaurant_payment_row);
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(json::to_text((*rows)[0]),
            "{\"id\":" + std::to_string(paid) + ",\"order_id\":" + std::to_string(order) +
                ",\"method\":\"card\",\"amount_cents\":1500,\"tip_cents\":200,\"change_cents\":0,"
                "\"gift_card_id\":null,\"credit_customer_id\":\"42\",\"split_payment_id\":9,"
                "\"captured_at\":\"2026-03-01 10:30:00\",\"voided_at\":null,\"reversal_of_payment_id\":null,"
                "\"actor_user_id\":null,\"notes\":\"table split\"}");
  EXPECT_EQ((*rows)[1].reversal_of_payment_id, paid);
  EXPECT_EQ((*rows)[1].amount_cents, -1500);
}

}  // namespace
}  // namespace pos::test
