// An order's life through its commands: opened at a table, filled course by
// course, fired, made ready and served, every step in the order's timeline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "order_lifecycle_test_support.hpp"

namespace pos::restaurant {
namespace {

class OrderLifecycle : public test::OrderLifecycleTest {};

TEST_F(OrderLifecycle, ADineInOrderGoesThroughTheKitchenAndTheTimelineKeepsEveryStep) {
  const auto waiter = sign_in("Lina", "waiter");
  const auto table = insert_table(insert_floor(), 12);
  const auto soup = insert_product("SOUP");
  const auto bread = insert_product("BREAD");

  const auto opened = call_text("restaurant_open_order", R"({"tableId":)" + std::to_string(table) + R"(,"guestCount":0})");
  const auto dine_in = json::parse_json_value_text(opened)->get("id")->get_i64().value();
  EXPECT_EQ(member(opened, "service_status"), R"("new")");
  EXPECT_EQ(member(opened, "payment_status"), R"("unpaid")");
  EXPECT_EQ(member(opened, "guest_count"), "1");
  EXPECT_EQ(member(opened, "currency"), R"("MAD")");
  EXPECT_EQ(member(opened, "server_id"), std::to_string(waiter.id));
  EXPECT_EQ(member(opened, "server_name_at_creation"), R"("Lina")");
  EXPECT_EQ(member(opened, "created_by"), std::to_string(waiter.id));
  const auto public_id = member(opened, "public_id");
  EXPECT_EQ(public_id.rfind(R"("rorder_new_1772359200250_)", 0), 0u) << public_id;
  EXPECT_EQ(public_id.size(), std::string(R"("rorder_new_1772359200250_)").size() + 9) << public_id;
  EXPECT_EQ(opened.rfind(R"({"id":)", 0), 0u) << "keys in the record's order: " << opened;

  // The table got a session, and the session and the order point at each other.
  const auto session = scalar_int("SELECT id FROM table_sessions WHERE table_id = " + std::to_string(table));
  EXPECT_EQ(member(opened, "table_session_id"), std::to_string(session));
  EXPECT_EQ(scalar_int("SELECT restaurant_order_id FROM table_sessions WHERE id = " + std::to_string(session)), dine_in);
  EXPECT_EQ(scalar_int("SELECT guest_count FROM table_sessions WHERE id = " + std::to_string(session)), 1);

  // Two items of course 1: 2 x 1250 - 100 + 50 = 2450 each; the order waits.
  const std::string course_one =
      R"({"product_id":)" + std::to_string(soup) +
      R"(,"name":"Soup","quantity":2,"unit_price_cents":1250,"discount_cents":100,"tax_cents":50,"service_charge_cents":0,"course":1})";
  const auto added = call_text("restaurant_add_order_items",
                               order_body(dine_in, R"(,"items":[)" + course_one + "," + course_one + "]"));
  ASSERT_EQ(added.rfind(R"([{"id":)", 0), 0u) << added;
  EXPECT_NE(added.find(R"("total_cents":2450)"), std::string::npos) << added;
  EXPECT_NE(added.find(R"("barcode":"","name":"Soup")"), std::string::npos) << added;
  EXPECT_NE(added.find(R"("modifiers_json":"[]","course":1)"), std::string::npos) << added;
  auto current = call_text("restaurant_get_order", order_body(dine_in));
  EXPECT_EQ(member(current, "subtotal_cents"), "4900");
  EXPECT_EQ(member(current, "total_cents"), "4900");
  EXPECT_EQ(member(current, "balance_cents"), "4900");
  EXPECT_EQ(member(current, "service_status"), R"("new")");

  // An item without a course goes to the kitchen with the order at once.
  const auto bread_item = R"({"product_id":)" + std::to_string(bread) +
                          R"(,"barcode":"BREAD","name":"Bread","quantity":-3,"unit_price_cents":300,"course":-2})";
  const auto bread_added =
      call_text("restaurant_add_order_items", order_body(dine_in, R"(,"items":[)" + bread_item + "]"));
  EXPECT_NE(bread_added.find(R"("quantity":1,"unit_price_cents":300)"), std::string::npos) << bread_added;
  EXPECT_NE(bread_added.find(R"("course":0)"), std::string::npos) << bread_added;
  current = call_text("restaurant_get_order", order_body(dine_in));
  EXPECT_EQ(member(current, "service_status"), R"("sent_to_kitchen")");
  EXPECT_NE(member(current, "sent_to_kitchen_at"), "null");
  EXPECT_EQ(member(current, "total_cents"), "5200");

  // Course 1 fired: its two items cook, the order is being prepared.
  const auto fired = call_text("restaurant_fire_course", order_body(dine_in, R"(,"course":1)"));
  EXPECT_EQ(member(fired, "service_status"), R"("preparing")") << fired;
  EXPECT_EQ(last_payload(dine_in, "fired"), R"({"course":1,"items_fired":2})");
  EXPECT_EQ(call_text("restaurant_fire_course", order_body(dine_in, R"(,"course":1)")),
            "ERR: no pending items found for this course");

  // Ready while the bread is still pending: the items move, the order waits.
  auto ready = call_text("restaurant_mark_items_ready", order_body(dine_in));
  EXPECT_EQ(member(ready, "service_status"), R"("preparing")") << ready;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_items WHERE kitchen_status = 'ready' AND ready_at IS NOT NULL"), 2);

  EXPECT_EQ(member(call_text("restaurant_fire_course", order_body(dine_in, R"(,"course":0)")), "service_status"),
            R"("preparing")");
  ready = call_text("restaurant_mark_items_ready", order_body(dine_in));
  EXPECT_EQ(member(ready, "service_status"), R"("ready")") << ready;
  EXPECT_NE(member(ready, "ready_at"), "null");

  const auto served = call_text("restaurant_mark_items_served", order_body(dine_in));
  EXPECT_EQ(member(served, "service_status"), R"("served")") << served;
  EXPECT_NE(member(served, "served_at"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = " + std::to_string(dine_in) +
                       " AND kitchen_status = 'served' AND served_at IS NOT NULL"),
            3);

  EXPECT_EQ(event_types(dine_in),
            "order_opened,items_added,items_added,fired,kitchen_ready,fired,kitchen_ready,served");
  EXPECT_EQ(last_payload(dine_in, "order_opened"),
            R"({"guest_count":1,"order_type":"dine_in","reservation_id":null,"server_id":)" +
                std::to_string(waiter.id) + R"(,"table_id":)" + std::to_string(table) + R"(,"table_session_id":)" +
                std::to_string(session) + "}");
  EXPECT_EQ(last_payload(dine_in, "kitchen_ready"), R"({"order_id":)" + std::to_string(dine_in) + "}");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_events WHERE order_id = " + std::to_string(dine_in) +
                       " AND actor_user_id = " + std::to_string(waiter.id) +
                       " AND actor_role = 'waiter' AND actor_name_at_event = 'Lina'"),
            8);
  const auto items_added = last_payload(dine_in, "items_added");
  EXPECT_NE(items_added.find(R"("count":1,"item_ids":[)"), std::string::npos) << items_added;
  EXPECT_NE(items_added.find(R"("subtotal_cents":5200,"total_cents":5200})"), std::string::npos) << items_added;
}

TEST_F(OrderLifecycle, OpeningChecksTheTypeTheTableAndItsOneActiveOrder) {
  const auto user = sign_in("Omar", "cashier");
  const auto other = add_user("Sara", "waiter");
  const auto table = insert_table(insert_floor(), 7);
  const auto t = std::to_string(table);

  for (const std::string type : {"Dine_In", "dine-in", " takeout", "DELIVERY", ""})
    EXPECT_EQ(call_text("restaurant_open_order", R"({"orderType":")" + type + R"("})"), "ERR: invalid_order_type")
        << type;
  EXPECT_EQ(call_text("restaurant_open_order", R"({"tableId":999999})"), "ERR: table_not_found");

  // A takeout order: no table, no session; its payload as stored.
  const auto takeout = id_of("restaurant_open_order", R"({"orderType":"takeout","currency":"EUR","guestCount":2})");
  EXPECT_EQ(last_payload(takeout, "order_opened"),
            R"({"guest_count":2,"order_type":"takeout","reservation_id":null,"server_id":)" + std::to_string(user.id) +
                R"(,"table_id":null,"table_session_id":null})");
  EXPECT_EQ(text("SELECT currency FROM restaurant_orders WHERE id = " + std::to_string(takeout)), "EUR");

  // Served by another waiter: that id serves, the acting user opened it.
  const auto first = call_text("restaurant_open_order", R"({"tableId":)" + t + R"(,"serverId":)" +
                                                         std::to_string(other) + R"(,"guestCount":4})");
  EXPECT_EQ(member(first, "server_id"), std::to_string(other));
  EXPECT_EQ(member(first, "server_name_at_creation"), R"("Omar")");
  EXPECT_EQ(member(first, "created_by"), std::to_string(user.id));
  EXPECT_EQ(scalar_int("SELECT guest_count FROM table_sessions WHERE table_id = " + t), 4);

  // A second active order on the table is refused, for any order type, and
  // leaves no second session behind.
  for (const std::string type : {"dine_in", "delivery"})
    EXPECT_EQ(call_text("restaurant_open_order", R"({"tableId":)" + t + R"(,"orderType":")" + type + R"("})"),
              "ERR: table_already_has_active_order")
        << type;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_orders"), 2);

  // Once the first is paid, the next order on the table takes over the open session.
  exec("UPDATE restaurant_orders SET payment_status = 'paid' WHERE table_id = " + t);
  const auto next = call_text("restaurant_open_order", R"({"tableId":)" + t + "}");
  EXPECT_EQ(member(next, "table_session_id"), member(first, "table_session_id"));
  EXPECT_EQ(scalar_int("SELECT restaurant_order_id FROM table_sessions WHERE table_id = " + t),
            json::parse_json_value_text(next)->get("id")->get_i64().value());

  // Takeout at a table: the table is kept, no session is touched.
  exec("UPDATE restaurant_orders SET payment_status = 'paid' WHERE table_id = " + t);
  const auto at_table = call_text("restaurant_open_order", R"({"tableId":)" + t + R"(,"orderType":"takeout"})");
  EXPECT_EQ(member(at_table, "table_id"), t);
  EXPECT_EQ(member(at_table, "table_session_id"), "null");
}

TEST_F(OrderLifecycle, AddingItemsKeepsTheMoneyRightAndRefusesClosedOrders) {
  sign_in("Omar", "cashier");
  const auto product = std::to_string(insert_product("TEA"));
  const auto item = [&](const std::string& extra) {
    return R"({"product_id":)" + product + R"(,"name":"Tea","quantity":1,"unit_price_cents":2500)" + extra + "}";
  };

  // Payments above the new total leave a balance of 0, not a negative one.
  const auto paid_ahead = insert_order("ord-paid-ahead");
  insert_payment(paid_ahead, 3000);
  call_text("restaurant_add_order_items", order_body(paid_ahead, R"(,"items":[)" + item("") + "]"));
  EXPECT_EQ(scalar_int("SELECT balance_cents FROM restaurant_orders WHERE id = " + std::to_string(paid_ahead)), 0);
  EXPECT_EQ(scalar_int("SELECT total_cents FROM restaurant_orders WHERE id = " + std::to_string(paid_ahead)), 2500);
  EXPECT_EQ(text("SELECT payment_status FROM restaurant_orders WHERE id = " + std::to_string(paid_ahead)), "paid");

  // A paid order that takes more owes again; a refunded one keeps its final status.
  const auto settled = insert_order("ord-settled", {.payment_status = "paid", .total_cents = 2500});
  exec("UPDATE restaurant_orders SET subtotal_cents = 2500, paid_cents = 2500 WHERE id = " + std::to_string(settled));
  insert_payment(settled, 2500);
  call_text("restaurant_add_order_items", order_body(settled, R"(,"items":[)" + item("") + "]"));
  EXPECT_EQ(text("SELECT payment_status || ' ' || total_cents || ' ' || balance_cents FROM restaurant_orders WHERE id = " +
                 std::to_string(settled)),
            "partial 5000 2500");
  const auto refunded = insert_order("ord-refunded", {.payment_status = "refunded"});
  call_text("restaurant_add_order_items", order_body(refunded, R"(,"items":[)" + item("") + "]"));
  EXPECT_EQ(text("SELECT payment_status FROM restaurant_orders WHERE id = " + std::to_string(refunded)), "refunded");

  // An order discount above everything gives a negative total and no balance.
  const auto discounted = insert_order("ord-discount");
  exec("UPDATE restaurant_orders SET discount_cents = 4000, tax_cents = 200 WHERE id = " + std::to_string(discounted));
  call_text("restaurant_add_order_items", order_body(discounted, R"(,"items":[)" + item("") + "]"));
  EXPECT_EQ(scalar_int("SELECT total_cents FROM restaurant_orders WHERE id = " + std::to_string(discounted)), -1300);
  EXPECT_EQ(scalar_int("SELECT balance_cents FROM restaurant_orders WHERE id = " + std::to_string(discounted)), 0);

  // Later statuses keep their place; only a new order is sent to the kitchen.
  for (const std::string status : {"preparing", "ready", "served"}) {
    const auto order = insert_order("ord-" + status, {.service_status = status});
    call_text("restaurant_add_order_items", order_body(order, R"(,"items":[)" + item("") + "]"));
    EXPECT_EQ(text("SELECT service_status FROM restaurant_orders WHERE id = " + std::to_string(order)), status);
  }

  const auto closed = insert_order("ord-closed", {.service_status = "closed", .payment_status = "paid"});
  const auto cancelled = insert_order("ord-cancelled", {.deleted_at = "2026-03-01 09:00:00"});
  const std::vector<std::pair<std::string, std::string>> refused{
      {order_body(closed, R"(,"items":[)" + item("") + "]"), "ERR: cannot add items to a closed order"},
      {order_body(cancelled, R"(,"items":[)" + item("") + "]"), "ERR: order_not_found"},
      {order_body(closed, R"(,"items":[])"), "ERR: items must not be empty"},
      {order_body(paid_ahead, R"(,"items":[)" + item("") + R"(,{"product_id":999999,"name":"Ghost","quantity":1,"unit_price_cents":1}])"),
       "ERR: item insert failed: FOREIGN KEY constraint failed"},
  };
  for (const auto& [body, expected] : refused) EXPECT_EQ(call_text("restaurant_add_order_items", body), expected) << body;
  // A refused list adds nothing, not even its good items.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = " + std::to_string(paid_ahead)), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = " + std::to_string(closed)), 0);
  EXPECT_EQ(event_types(closed), "<null>");

  // A broken service status is reported, not taken for any status.
  const auto broken = insert_order("ord-broken");
  exec("PRAGMA ignore_check_constraints = ON; UPDATE restaurant_orders SET service_status = 'lost' WHERE id = " +
       std::to_string(broken) + "; PRAGMA ignore_check_constraints = OFF;");
  EXPECT_EQ(call_text("restaurant_add_order_items", order_body(broken, R"(,"items":[)" + item("") + "]")),
            "ERR: invalid service_status in DB: lost");
  EXPECT_EQ(call_text("restaurant_fire_course", order_body(broken, R"(,"course":0)")),
            "ERR: invalid service_status: lost");
}

TEST_F(OrderLifecycle, FiringACourseMovesOnlyItsPendingItemsAndTheOrderOneStep) {
  sign_in("Omar", "cashier");
  struct Case {
    std::string status;
    std::string after;
  };
  for (const Case& c : {Case{"new", "sent_to_kitchen"}, Case{"sent_to_kitchen", "preparing"},
                        Case{"ready", "ready"}, Case{"closed", "closed"}}) {
    const auto order = insert_order("ord-fire-" + c.status, {.service_status = c.status, .payment_status = "paid"});
    insert_item(order, {.course = 1});
    insert_item(order, {.course = 1});
    insert_item(order, {.course = 1, .kitchen_status = "served"});
    insert_item(order, {.course = 2});
    const auto fired = call_text("restaurant_fire_course", order_body(order, R"(,"course":1)"));
    EXPECT_EQ(member(fired, "service_status"), "\"" + c.after + "\"") << c.status << ": " << fired;
    EXPECT_EQ(last_payload(order, "fired"), R"({"course":1,"items_fired":2})");
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = " + std::to_string(order) +
                         " AND kitchen_status = 'preparing' AND fired_at IS NOT NULL"),
              2);
    EXPECT_EQ(member(fired, "sent_to_kitchen_at") != "null", c.status == "new") << c.status;
  }
  const auto cancelled = insert_order("ord-fire-cancelled", {.deleted_at = "2026-03-01 09:00:00"});
  insert_item(cancelled, {.course = 1});
  EXPECT_EQ(call_text("restaurant_fire_course", order_body(cancelled, R"(,"course":1)")), "ERR: order_not_found");
}

TEST_F(OrderLifecycle, KitchenProgressMovesTheOrderOnlyWhenNothingEarlierIsLeft) {
  sign_in("Chef", "supervisor");
  struct Case {
    std::string name;
    std::string status;
    std::vector<std::string> items;
    std::string command;
    std::string order_after;
    std::string items_after;  // kitchen statuses by id, comma-separated
  };
  const std::vector<Case> cases{
      {"all cooked", "preparing", {"preparing", "ready"}, "restaurant_mark_items_ready", "ready", "ready,ready"},
      {"an unfired course", "preparing", {"preparing", "pending"}, "restaurant_mark_items_ready", "preparing",
       "ready,pending"},
      {"sent, fired and cooked", "sent_to_kitchen", {"preparing", "voided"}, "restaurant_mark_items_ready", "ready",
       "ready,voided"},
      {"sent and served at once", "sent_to_kitchen", {"ready", "comped"}, "restaurant_mark_items_served", "served",
       "served,comped"},
      {"preparing, everything served", "preparing", {"ready"}, "restaurant_mark_items_served", "served", "served"},
      {"closed keeps its status", "closed", {"preparing"}, "restaurant_mark_items_ready", "closed", "ready"},
      {"only voided and comped", "preparing", {"voided", "comped"}, "restaurant_mark_items_ready", "ready",
       "voided,comped"},
      {"ready with a ready item left", "ready", {"ready", "preparing"}, "restaurant_mark_items_served", "ready",
       "served,preparing"},
      {"new stays new", "new", {"pending"}, "restaurant_mark_items_ready", "new", "pending"},
  };
  for (const auto& c : cases) {
    const auto order = insert_order("ord-" + c.name, {.service_status = c.status, .payment_status = "paid"});
    for (const auto& status : c.items) insert_item(order, {.kitchen_status = status});
    const auto answer = call_text(c.command, order_body(order));
    EXPECT_EQ(member(answer, "service_status"), "\"" + c.order_after + "\"") << c.name << ": " << answer;
    EXPECT_EQ(text("SELECT group_concat(kitchen_status, ',') FROM (SELECT kitchen_status FROM restaurant_order_items "
                   "WHERE order_id = " + std::to_string(order) + " ORDER BY id)"),
              c.items_after)
        << c.name;
    const bool moved = c.order_after != c.status;
    const std::string stamp = c.command == "restaurant_mark_items_ready" ? "ready_at" : "served_at";
    EXPECT_EQ(member(answer, stamp) != "null", moved) << c.name;
  }

  // Nothing to move: no change, but the event is logged each time.
  const auto idle = insert_order("ord-idle", {.service_status = "sent_to_kitchen"});
  const auto before = text("SELECT updated_at FROM restaurant_orders WHERE id = " + std::to_string(idle));
  insert_item(idle, {.kitchen_status = "pending"});
  call_text("restaurant_mark_items_ready", order_body(idle));
  call_text("restaurant_mark_items_ready", order_body(idle));
  call_text("restaurant_mark_items_served", order_body(idle));
  EXPECT_EQ(event_types(idle), "kitchen_ready,kitchen_ready,served");
  EXPECT_EQ(text("SELECT service_status || ' ' || updated_at FROM restaurant_orders WHERE id = " + std::to_string(idle)),
            "sent_to_kitchen " + before);

  const auto cancelled = insert_order("ord-gone", {.service_status = "preparing", .deleted_at = "2026-03-01 09:00:00"});
  insert_item(cancelled, {.kitchen_status = "preparing"});
  EXPECT_EQ(call_text("restaurant_mark_items_ready", order_body(cancelled)), "ERR: order_not_found");
  EXPECT_EQ(call_text("restaurant_mark_items_served", order_body(999999)), "ERR: order_not_found");
  EXPECT_EQ(text("SELECT kitchen_status FROM restaurant_order_items WHERE order_id = " + std::to_string(cancelled)),
            "preparing");
}

}  // namespace
}  // namespace pos::restaurant
