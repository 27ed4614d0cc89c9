// The order event log: appends inside the caller's transaction, payload text,
// actor columns and the timeline read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"
#include "restaurant/order_event_log.hpp"
#include "restaurant/restaurant_test_support.hpp"

namespace pos::test {
namespace {

using restaurant::ActingUser;
using restaurant::OrderEventType;

class OrderEventLogTest : public RestaurantTest {};

json::Value object_of(std::vector<json::Member> members) {
  return json::Value(json::Object::from_unsorted(std::move(members)));
}

TEST_F(OrderEventLogTest, PayloadIsStoredCompactWithSortedKeysAndActorColumns) {
  auto waiter = sign_in("Mina", "cashier");
  auto table = insert_table(insert_floor(), 4);
  auto order = insert_order("rorder_ev", {.table_id = table});
  const auto payload = object_of({{"table_id", json::Value(table)},
                                  {"table_session_id", json::Value()},
                                  {"server_id", json::Value(waiter.id)},
                                  {"guest_count", json::Value(2)},
                                  {"order_type", json::Value("dine_in")},
                                  {"reservation_id", json::Value()},
                                  {"nested", object_of({{"z", json::Value(1)}, {"a", json::Value(true)}})}});
  std::int64_t opened = 0;
  std::int64_t anonymous = 0;
  {
    auto g = guard();
    auto tx = db::Transaction::immediate(*g);
    ASSERT_TRUE(tx);
    auto id = restaurant::record_order_event(*g, order, OrderEventType::OrderOpened,
                                             ActingUser{waiter.id, waiter.name, waiter.role}, payload);
    ASSERT_TRUE(id) << id.error().message;
    opened = *id;
    auto second = restaurant::record_order_event(*g, order, OrderEventType::TableClosed, std::nullopt,
                                                 json::Value(json::Object()));
    ASSERT_TRUE(second) << second.error().message;
    anonymous = *second;
    ASSERT_TRUE(tx->commit());
  }
  auto timeline = restaurant::db_restaurant_get_order_timeline(*db_, order);
  ASSERT_TRUE(timeline) << timeline.error().message;
  ASSERT_EQ(timeline->size(), 2u);
  const auto& first = (*timeline)[0];
  EXPECT_EQ(first.id, opened);
  EXPECT_EQ(json::to_text(first),
            "{\"id\":" + std::to_string(opened) + ",\"order_id\":" + std::to_string(order) +
                ",\"event_type\":\"order_opened\",\"event_payload_json\":"
                "\"{\\\"guest_count\\\":2,\\\"nested\\\":{\\\"a\\\":true,\\\"z\\\":1},\\\"order_type\\\":\\\"dine_in\\\","
                "\\\"reservation_id\\\":null,\\\"server_id\\\":" + std::to_string(waiter.id) +
                ",\\\"table_id\\\":" + std::to_string(table) + ",\\\"table_session_id\\\":null}\","
                "\"actor_user_id\":" + std::to_string(waiter.id) +
                ",\"actor_role\":\"cashier\",\"actor_name_at_event\":\"Mina\",\"created_at\":\"" + first.created_at + "\"}");
  const auto& second = (*timeline)[1];
  EXPECT_EQ(second.id, anonymous);
  EXPECT_EQ(second.event_type, "table_closed");
  EXPECT_EQ(second.event_payload_json, "{}");
  EXPECT_EQ(json::to_text(second).find("\"actor_user_id\":null,\"actor_role\":null,\"actor_name_at_event\":null"),
            json::to_text(second).find("\"actor_user_id\""));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_events WHERE actor_user_id IS NULL AND actor_role IS NULL "
                       "AND actor_name_at_event IS NULL"),
            1);
}

TEST_F(OrderEventLogTest, TimelineKeepsAppendOrderWithinASecondAndIsOldestFirst) {
  auto order = insert_order("rorder_tl");
  auto other = insert_order("rorder_other");
  auto g = guard();
  // Appended out of time order: a back-dated row sorts first; same-second rows keep their id order.
  std::vector<std::int64_t> ids;
  for (auto type : {OrderEventType::ItemsAdded, OrderEventType::Fired, OrderEventType::KitchenReady}) {
    auto id = restaurant::record_order_event(*g, order, type, std::nullopt, json::Value(json::Object()));
    ASSERT_TRUE(id) << id.error().message;
    ids.push_back(*id);
  }
  ASSERT_TRUE(restaurant::record_order_event(*g, other, OrderEventType::Served, std::nullopt, json::Value(json::Object())));
  ASSERT_TRUE(db::conn_execute(*g, "UPDATE restaurant_order_events SET created_at = '2026-01-01 00:00:00' WHERE id = ?1",
                               {ids[2]}));
  ASSERT_TRUE(db::conn_execute(*g, "UPDATE restaurant_order_events SET created_at = '2026-03-01 10:00:00' WHERE id IN (?1, ?2)",
                               {ids[0], ids[1]}));
  auto timeline = restaurant::get_order_timeline(*g, order);
  ASSERT_TRUE(timeline);
  std::vector<std::string> types;
  for (const auto& e : *timeline) types.push_back(e.event_type);
  EXPECT_EQ(types, (std::vector<std::string>{"kitchen_ready", "items_added", "fired"}));

  auto none = restaurant::get_order_timeline(*g, 999999);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST_F(OrderEventLogTest, EveryEventTypeIsAcceptedByTheTable) {
  auto order = insert_order("rorder_types");
  auto g = guard();
  for (int i = 0; i <= static_cast<int>(OrderEventType::ServiceChargeOverridden); ++i) {
    auto type = static_cast<OrderEventType>(i);
    auto id = restaurant::record_order_event(*g, order, type, std::nullopt, json::Value(json::Object()));
    EXPECT_TRUE(id) << restaurant::order_event_type_text(type) << ": " << (id ? "" : id.error().message);
  }
  EXPECT_EQ(restaurant::order_event_type_text(OrderEventType::RecipeDeductionReversed), "recipe_deduction_reversed");
  EXPECT_EQ(restaurant::order_event_type_text(OrderEventType::PaymentCaptured), "payment_captured");
}

TEST_F(OrderEventLogTest, FailedAppendOrRolledBackOperationLeavesNoEvent) {
  auto order = insert_order("rorder_rb");
  auto user = sign_in("Sam", "manager");
  {
    auto g = guard();
    auto unknown = restaurant::record_order_event(*g, 424242, OrderEventType::ItemsAdded, std::nullopt,
                                                  json::Value(json::Object()));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message, "FOREIGN KEY constraint failed");
  }
  {
    auto g = guard();
    auto tx = db::Transaction::immediate(*g);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(db::conn_execute(*g, "UPDATE restaurant_orders SET subtotal_cents = 900 WHERE id = ?1", {order}));
    ASSERT_TRUE(restaurant::record_order_event(*g, order, OrderEventType::ItemsAdded,
                                               ActingUser{user.id, user.name, user.role},
                                               object_of({{"count", json::Value(1)}})));
    // The operation fails after its append and never commits.
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_events"), 0);
  EXPECT_EQ(scalar_int("SELECT subtotal_cents FROM restaurant_orders WHERE id = " + std::to_string(order)), 0);
}

}  // namespace
}  // namespace pos::test
