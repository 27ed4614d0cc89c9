// The order commands' surface: arguments refused before any guard, the
// permission keys of each command, the service-charge override and the link
// to a counter kitchen sale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "order_lifecycle_test_support.hpp"

namespace pos::restaurant {
namespace {

class OrderLifecycleCommands : public test::OrderLifecycleTest {};

TEST_F(OrderLifecycleCommands, BadArgumentsAreRefusedBeforeTheGuardWithoutAnAuditRow) {
  struct Case {
    std::string command;
    std::string body;
    std::string key;
  };
  const std::vector<Case> cases{
      {"restaurant_mark_items_ready", "{}", "orderId"},
      {"restaurant_mark_items_served", R"({"orderId":"4"})", "orderId"},
      {"restaurant_fire_course", R"({"orderId":1,"course":2.5})", "course"},
      {"restaurant_fire_course", R"({"orderId":1,"course":"2"})", "course"},
      {"restaurant_open_order", R"({"guestCount":3000000000})", "guestCount"},
      {"restaurant_open_order", R"({"tableId":1.5})", "tableId"},
      {"restaurant_add_order_items", R"({"orderId":1,"items":[{"name":"Tea","quantity":1,"unit_price_cents":1}]})",
       "items"},
      {"restaurant_reopen_closed_order", R"({"orderId":1,"reason":null})", "reason"},
      {"restaurant_reopen_closed_order", R"({"orderId":1,"reason":"x","reopenWindowHours":1.5})", "reopenWindowHours"},
      {"restaurant_update_service_charge", R"({"orderId":1})", "serviceChargeCents"},
      {"restaurant_link_legacy_sale", R"({"orderId":1})", "legacySaleId"},
  };
  for (const auto& c : cases) {
    const auto answer = call_text(c.command, c.body);
    EXPECT_EQ(answer.rfind("ERR: invalid args `" + c.key + "` for command `" + c.command + "`", 0), 0u)
        << c.command << " " << c.body << " -> " << answer;
  }
  EXPECT_EQ(denied_rows(), 0);
  EXPECT_EQ(call_text("restaurant_mark_items_ready", R"({"orderId":1})"), "ERR: Authentication required");
}

TEST_F(OrderLifecycleCommands, EachCommandAsksForItsOwnPermissionKey) {
  const auto order = std::to_string(insert_order("ord-guarded"));
  struct Case {
    std::string role;
    std::string command;
    std::string body;
    std::string denied_key;  // empty: allowed
  };
  const std::vector<Case> cases{
      {"cashier", "restaurant_open_order", "{}", ""},
      {"cashier", "restaurant_reopen_closed_order", R"({"orderId":)" + order + R"(,"reason":"x"})", "restaurant.reopen"},
      {"supervisor", "restaurant_reopen_closed_order", R"({"orderId":)" + order + R"(,"reason":"x"})",
       "restaurant.reopen"},
      {"technician", "restaurant_open_order", "{}", "restaurant.open_table"},
      // The empty list is judged only after the guard has passed.
      {"technician", "restaurant_add_order_items", R"({"orderId":)" + order + R"(,"items":[]})", "restaurant.add_items"},
      {"technician", "restaurant_fire_course", R"({"orderId":)" + order + R"(,"course":1})", "restaurant.fire"},
      {"technician", "restaurant_update_service_charge", R"({"orderId":)" + order + R"(,"serviceChargeCents":1})",
       "restaurant.settle"},
      {"technician", "restaurant_link_legacy_sale", R"({"orderId":)" + order + R"(,"legacySaleId":1})", "kitchen"},
      {"waiter", "restaurant_mark_items_served", R"({"orderId":)" + order + "}", ""},
  };
  std::int64_t denials = 0;
  int n = 0;
  for (const auto& c : cases) {
    sign_in(c.role + "-" + std::to_string(++n), c.role);
    const auto answer = call_text(c.command, c.body);
    if (c.denied_key.empty()) {
      EXPECT_EQ(answer.rfind("ERR: ", 0), std::string::npos) << c.role << " " << c.command << ": " << answer;
    } else {
      EXPECT_EQ(answer, "ERR: Permission denied: " + c.denied_key) << c.role << " " << c.command;
      EXPECT_EQ(denied_rows(), ++denials);
    }
  }
  sign_in("Waiter", "waiter");
  EXPECT_EQ(call_text("restaurant_add_order_items", R"({"orderId":)" + order + R"(,"items":[]})"),
            "ERR: items must not be empty");

  // One key guards both kitchen steps.
  const auto withdrawn = sign_in("Nadia", "waiter");
  set_override(withdrawn.id, "restaurant.serve", false);
  EXPECT_EQ(call_text("restaurant_mark_items_ready", R"({"orderId":)" + order + "}"),
            "ERR: Permission denied: restaurant.serve");
  EXPECT_EQ(call_text("restaurant_mark_items_served", R"({"orderId":)" + order + "}"),
            "ERR: Permission denied: restaurant.serve");
  sign_in("Gone", "manager", false);
  EXPECT_EQ(call_text("restaurant_open_order", "{}"), "ERR: Inactive user cannot perform this action");
}

TEST_F(OrderLifecycleCommands, AServiceChargeOverrideReworksTotalAndBalanceFromLivePayments) {
  sign_in("Omar", "cashier");
  const auto order = insert_order("ord-charge", {.payment_status = "partial"});
  exec("UPDATE restaurant_orders SET subtotal_cents = 10000, discount_cents = 500, tax_cents = 1000, "
       "paid_cents = 4000 WHERE id = " + std::to_string(order));
  insert_payment(order, 4000);
  exec("INSERT INTO restaurant_payments (order_id, method, amount_cents, voided_at) VALUES (" + std::to_string(order) +
       ", 'card', 2000, '2026-03-01 10:40:00')");

  const auto body = [&](std::int64_t cents) {
    return order_body(order, R"(,"serviceChargeCents":)" + std::to_string(cents));
  };
  auto answer = call_text("restaurant_update_service_charge", body(1500));
  EXPECT_EQ(member(answer, "service_charge_cents"), "1500") << answer;
  EXPECT_EQ(member(answer, "total_cents"), "12000");
  EXPECT_EQ(member(answer, "balance_cents"), "8000");
  EXPECT_EQ(member(answer, "paid_cents"), "4000");
  EXPECT_EQ(member(answer, "payment_status"), R"("partial")");
  EXPECT_EQ(last_payload(order, "service_charge_overridden"),
            R"({"new_service_charge_cents":1500,"new_total_cents":12000,"old_service_charge_cents":0})");

  insert_payment(order, 11000);
  answer = call_text("restaurant_update_service_charge", body(0));
  EXPECT_EQ(member(answer, "total_cents"), "10500");
  EXPECT_EQ(member(answer, "balance_cents"), "0");
  EXPECT_EQ(last_payload(order, "service_charge_overridden"),
            R"({"new_service_charge_cents":0,"new_total_cents":10500,"old_service_charge_cents":1500})");
  EXPECT_EQ(member(answer, "payment_status"), R"("paid")");
  EXPECT_EQ(member(call_text("restaurant_update_service_charge", body(-200)), "total_cents"), "10300");
  // Raised above what was paid, the order owes again.
  answer = call_text("restaurant_update_service_charge", body(5000));
  EXPECT_EQ(member(answer, "payment_status") + " " + member(answer, "balance_cents"), R"("partial" 500)");
  const auto refunded = insert_order("ord-charge-refunded", {.payment_status = "refunded"});
  EXPECT_EQ(member(call_text("restaurant_update_service_charge", order_body(refunded, R"(,"serviceChargeCents":900)")),
                   "payment_status"),
            R"("refunded")");

  const auto cancelled = insert_order("ord-charge-gone", {.deleted_at = "2026-03-01 09:00:00"});
  EXPECT_EQ(call_text("restaurant_update_service_charge", order_body(cancelled, R"(,"serviceChargeCents":1)")),
            "ERR: order_not_found");
  EXPECT_EQ(event_types(cancelled), "<null>");
}

TEST_F(OrderLifecycleCommands, AnOrderLinksOnceToAnUnpaidCounterKitchenSale) {
  sign_in("Lina", "waiter");
  const auto order = insert_order("ord-link");
  const auto other = insert_order("ord-link-2");
  const auto kitchen_sale = insert_sale("unpaid");
  const auto link = [&](std::int64_t order_id, std::int64_t sale_id) {
    return call_text("restaurant_link_legacy_sale",
                     order_body(order_id, R"(,"legacySaleId":)" + std::to_string(sale_id)));
  };

  EXPECT_EQ(link(order, insert_sale("paid")), "ERR: sale is not an unpaid kitchen order");
  EXPECT_EQ(link(order, insert_sale("unpaid", false)), "ERR: sale is not an unpaid kitchen order");
  EXPECT_EQ(link(order, 999999), "ERR: sale is not an unpaid kitchen order");
  EXPECT_EQ(link(order, kitchen_sale), "null");
  EXPECT_EQ(scalar_int("SELECT legacy_sale_id FROM restaurant_orders WHERE id = " + std::to_string(order)),
            kitchen_sale);
  EXPECT_EQ(link(order, kitchen_sale), "ERR: restaurant order not found or already linked");
  EXPECT_EQ(link(order, insert_sale("unpaid")), "ERR: restaurant order not found or already linked");
  EXPECT_EQ(link(999999, insert_sale("unpaid")), "ERR: restaurant order not found or already linked");
  const auto taken = link(other, kitchen_sale);
  EXPECT_EQ(taken.rfind("ERR: link legacy sale failed: UNIQUE constraint failed", 0), 0u) << taken;
  EXPECT_EQ(event_types(order), "<null>");
}

}  // namespace
}  // namespace pos::restaurant
