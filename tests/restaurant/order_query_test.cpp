// The reads of the order model: one order, its items, its timeline and the
// kitchen's queue, and who may read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "order_lifecycle_test_support.hpp"

namespace pos::restaurant {
namespace {

class OrderQueries : public test::OrderLifecycleTest {
 protected:
  // The answer's array elements' `key` values as JSON texts, comma-separated.
  static std::string column(const std::string& answer, const std::string& key) {
    auto parsed = json::parse_json_value_text(answer);
    if (!parsed || !parsed->is_array()) return "<not an array: " + answer + ">";
    std::string out;
    for (const auto& element : parsed->as_array()) {
      if (!out.empty()) out += ",";
      const auto* value = element.get(key);
      out += value ? json::json_value_to_text(*value) : "<none>";
    }
    return out;
  }
};

TEST_F(OrderQueries, AnOrderAndItsItemsReadAsTheirRecords) {
  EXPECT_EQ(call_text("restaurant_get_order", R"({"orderId":1})"), "ERR: Authentication required");
  EXPECT_EQ(call_text("restaurant_get_order", "{}").rfind("ERR: invalid args `orderId`", 0), 0u);
  sign_in("Lina", "waiter");

  const auto order = insert_order("ord-read", {.total_cents = 1500});
  const auto deleted = insert_order("ord-read-gone", {.deleted_at = "2026-03-01 09:00:00"});
  const auto answer = call_text("restaurant_get_order", order_body(order));
  EXPECT_EQ(answer, R"({"id":)" + std::to_string(order) +
                        R"(,"public_id":"ord-read","table_id":null,"table_session_id":null,"server_id":null,)"
                        R"("server_name_at_creation":null,"guest_count":1,"order_type":"dine_in","service_status":"new",)"
                        R"("payment_status":"unpaid","currency":"MAD","subtotal_cents":0,"discount_cents":0,"tax_cents":0,)"
                        R"("service_charge_cents":0,"tip_cents":0,"total_cents":1500,"paid_cents":0,"balance_cents":1500,)"
                        R"("opened_at":"2026-03-01 10:00:00","sent_to_kitchen_at":null,"ready_at":null,"served_at":null,)"
                        R"("closed_at":null,"voided_at":null,"void_reason":null,"legacy_sale_id":null,"created_by":null,)"
                        R"("updated_at":)" + member(answer, "updated_at") + "}");
  EXPECT_EQ(call_text("restaurant_get_order", order_body(deleted)), "null");
  EXPECT_EQ(call_text("restaurant_get_order", order_body(-5)), "null");

  // Course by course, then by time added; voided and comped items are listed
  // with their state, and a stored 2.5 is answered as 2.
  insert_item(order, {.name = "Cake", .course = 2, .created_at = "2026-03-01 10:01:00"});
  insert_item(order, {.name = "Soup", .quantity = 2.5, .course = 0, .created_at = "2026-03-01 10:05:00"});
  insert_item(order, {.name = "Tea", .course = 0, .kitchen_status = "voided", .created_at = "2026-03-01 10:02:00"});
  insert_item(order, {.name = "Wine", .course = 1, .kitchen_status = "comped", .created_at = "2026-03-01 10:00:00"});
  const auto items = call_text("restaurant_list_order_items", order_body(order));
  EXPECT_EQ(column(items, "name"), R"("Tea","Soup","Wine","Cake")");
  EXPECT_EQ(column(items, "kitchen_status"), R"("voided","pending","comped","pending")");
  EXPECT_EQ(column(items, "quantity"), "1,2,1,1");
  EXPECT_EQ(items.rfind(R"([{"id":)", 0), 0u) << items;
  // The lists read by order id alone: an unknown order has no items.
  EXPECT_EQ(call_text("restaurant_list_order_items", order_body(999999)), "[]");
  insert_item(deleted, {.name = "Left"});
  EXPECT_EQ(column(call_text("restaurant_list_order_items", order_body(deleted)), "name"), R"("Left")");
}

TEST_F(OrderQueries, TheTimelineNeedsItsKeyAndKeepsTheOrderOfAppending) {
  const auto order = insert_order("ord-timeline");
  exec("INSERT INTO restaurant_order_events (order_id, event_type, event_payload_json, created_at) VALUES "
       "(" + std::to_string(order) + ", 'served', '{\"order_id\":1}', '2026-03-01 10:05:00'),"
       "(" + std::to_string(order) + ", 'kitchen_ready', '{}', '2026-03-01 10:05:00'),"
       "(" + std::to_string(order) + ", 'order_opened', '{}', '2026-03-01 10:00:00')");
  const auto body = order_body(order);

  const auto waiter = sign_in("Lina", "waiter");
  const auto timeline = call_text("restaurant_get_order_timeline", body);
  EXPECT_EQ(column(timeline, "event_type"), R"("order_opened","served","kitchen_ready")");
  EXPECT_EQ(column(timeline, "event_payload_json"), R"("{}","{\"order_id\":1}","{}")");
  EXPECT_EQ(call_text("restaurant_get_order_timeline", order_body(999999)), "[]");

  set_override(waiter.id, "restaurant.view_timeline", false);
  EXPECT_EQ(call_text("restaurant_get_order_timeline", body), "ERR: Permission denied: restaurant.view_timeline");
  EXPECT_EQ(denied_rows(), 1);
  // The order itself stays readable.
  EXPECT_EQ(member(call_text("restaurant_get_order", body), "public_id"), R"("ord-timeline")");
  EXPECT_EQ(call_text("restaurant_list_order_items", body), "[]");
}

TEST_F(OrderQueries, TheKitchenQueueListsOrdersInTheKitchensHandsOldestFirst) {
  sign_in("Chef", "cashier");
  struct Seed {
    std::string public_id;
    std::string status;
    std::string opened_at;
    bool deleted = false;
  };
  const std::vector<Seed> seeds{
      {"q-served", "served", "2026-03-01 09:00:00"},   {"q-new", "new", "2026-03-01 08:00:00"},
      {"q-sent", "sent_to_kitchen", "2026-03-01 09:30:00"}, {"q-closed", "closed", "2026-03-01 08:30:00"},
      {"q-ready", "ready", "2026-03-01 08:45:00"},     {"q-preparing", "preparing", "2026-03-01 09:15:00"},
      {"q-cancelled", "preparing", "2026-03-01 07:00:00", true},
  };
  for (const auto& s : seeds)
    insert_order(s.public_id, {.service_status = s.status,
                               .payment_status = "paid",
                               .opened_at = s.opened_at,
                               .deleted_at = s.deleted ? std::optional<std::string>("2026-03-01 09:50:00")
                                                       : std::nullopt});
  const std::string all = R"("q-ready","q-served","q-preparing","q-sent")";
  struct Case {
    std::string body;
    std::string ids;
  };
  for (const Case& c : {Case{"{}", all}, Case{R"({"limit":null})", all}, Case{R"({"limit":10000})", all},
                        Case{R"({"limit":2})", R"("q-ready","q-served")"}, Case{R"({"limit":0})", R"("q-ready")"},
                        Case{R"({"limit":-5})", R"("q-ready")"}})
    EXPECT_EQ(column(call_text("restaurant_list_active_kitchen_orders", c.body), "public_id"), c.ids) << c.body;
  EXPECT_EQ(call_text("restaurant_list_active_kitchen_orders", R"({"limit":"5"})").rfind("ERR: invalid args `limit`", 0),
            0u);
}

}  // namespace
}  // namespace pos::restaurant
