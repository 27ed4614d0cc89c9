// Reopening closed orders within their window (the clock is pinned at
// 2026-03-01 10:00:00 UTC) and cancelling orders nothing is paid on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "order_lifecycle_test_support.hpp"
#include "restaurant/order_lifecycle_store.hpp"

namespace pos::restaurant {
namespace {

class OrderReopenCancel : public test::OrderLifecycleTest {
 protected:
  std::int64_t closed_order(const std::string& public_id, std::optional<std::string> closed_at,
                            std::int64_t total = 5000, std::int64_t paid = 5000,
                            std::optional<std::int64_t> table_id = std::nullopt) {
    const auto id = insert_order(public_id, {.table_id = table_id,
                                             .service_status = "closed",
                                             .payment_status = paid >= total ? "paid" : "partial",
                                             .total_cents = total});
    auto g = guard();
    auto done = db::conn_execute(*g, "UPDATE restaurant_orders SET closed_at = ?1, paid_cents = ?2 WHERE id = ?3",
                                 {closed_at, paid, id});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  std::string reopen(std::int64_t order_id, const std::string& window = "") {
    return call_text("restaurant_reopen_closed_order", order_body(order_id, R"(,"reason":"wrong table")" + window));
  }

  std::string cancel(std::int64_t order_id, std::optional<std::string> reason = std::nullopt) {
    auto g = guard();
    auto done = cancel_order(*g, order_id, reason);
    return done ? "ok" : done.error().message;
  }
};

TEST_F(OrderReopenCancel, TheWindowCountsWholeHoursFromTheClosing) {
  sign_in("Mona", "manager");
  struct Case {
    std::string closed_at;
    std::string window;
    bool reopens;
  };
  const std::vector<Case> cases{
      {"2026-03-01 08:00:00", "", true},
      {"2026-02-28 04:00:00", "", false},
      {"2026-02-28 04:00:00", R"(,"reopenWindowHours":48)", true},
      {"2026-02-28 09:10:00", R"(,"reopenWindowHours":null)", true},
      {"2026-02-28 09:01:00", "", true},
      {"2026-02-28 09:00:00", "", false},
      {"2026-03-01 09:01:00", R"(,"reopenWindowHours":0)", true},
      {"2026-03-01 09:00:00", R"(,"reopenWindowHours":0)", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto order = closed_order("ord-window-" + std::to_string(++n), c.closed_at);
    const auto answer = reopen(order, c.window);
    if (c.reopens) {
      EXPECT_EQ(member(answer, "service_status"), R"("served")") << c.closed_at << c.window << ": " << answer;
    } else {
      EXPECT_EQ(answer, "ERR: reopen_window_expired") << c.closed_at << c.window;
      EXPECT_EQ(text("SELECT service_status || ' ' || closed_at FROM restaurant_orders WHERE id = " +
                     std::to_string(order)),
                "closed " + c.closed_at);
      EXPECT_EQ(event_types(order), "<null>");
    }
  }

  // Without a closing time there is no window; a closing time that is no date
  // cannot be measured, so the reopening is refused.
  EXPECT_EQ(member(reopen(closed_order("ord-no-close", std::nullopt)), "service_status"), R"("served")");
  EXPECT_EQ(reopen(closed_order("ord-bad-close", "yesterday")),
            "ERR: reopen window check failed: closing time is not a date: yesterday");
}

TEST_F(OrderReopenCancel, AReopenedOrderIsServedAgainWithItsPaymentStateDerivedFromWhatWasPaid) {
  const auto manager = sign_in("Mona", "manager");
  struct Case {
    std::int64_t paid;
    std::string status;
    std::int64_t balance;
  };
  for (const Case& c : {Case{5000, "paid", 0}, Case{2000, "partial", 3000}, Case{0, "unpaid", 5000},
                        Case{6000, "paid", 0}}) {
    const auto order = closed_order("ord-paid-" + std::to_string(c.paid), "2026-03-01 08:00:00", 5000, c.paid);
    const auto answer = reopen(order);
    EXPECT_EQ(member(answer, "payment_status"), "\"" + c.status + "\"") << c.paid << ": " << answer;
    EXPECT_EQ(member(answer, "balance_cents"), std::to_string(c.balance)) << c.paid;
    EXPECT_EQ(member(answer, "closed_at"), "null");
    EXPECT_EQ(last_payload(order, "order_reopened"),
              R"({"actor_user_id":)" + std::to_string(manager.id) + R"(,"new_payment_status":")" + c.status +
                  R"(","new_service_status":"served","previous_closed_at":"2026-03-01 08:00:00","reason":"wrong table"})");
  }

  EXPECT_EQ(reopen(insert_order("ord-served", {.service_status = "served"})), "ERR: order_not_closed");
  EXPECT_EQ(reopen(insert_order("ord-deleted", {.service_status = "closed", .deleted_at = "2026-03-01 09:00:00"})),
            "ERR: order_not_found");
}

TEST_F(OrderReopenCancel, ATableOrderComesBackWithASeatingSession) {
  const auto manager = sign_in("Mona", "manager");
  const auto floor = insert_floor();
  const auto free_table = insert_table(floor, 3);
  const auto seated_table = insert_table(floor, 4);

  const auto order = closed_order("ord-t3", "2026-03-01 09:30:00", 5000, 5000, free_table);
  const auto answer = reopen(order);
  const auto session = scalar_int("SELECT id FROM table_sessions WHERE table_id = " + std::to_string(free_table) +
                                  " AND closed_at IS NULL");
  EXPECT_EQ(member(answer, "table_session_id"), std::to_string(session)) << answer;
  EXPECT_EQ(text("SELECT guest_count || ' ' || server_id || ' ' || restaurant_order_id FROM table_sessions WHERE id = " +
                 std::to_string(session)),
            "1 " + std::to_string(manager.id) + " " + std::to_string(order));

  // A table that is seated again keeps its session; the order keeps its own.
  exec("INSERT INTO table_sessions (table_id, guest_count) VALUES (" + std::to_string(seated_table) + ", 5)");
  const auto seated = closed_order("ord-t4", "2026-03-01 09:30:00", 5000, 5000, seated_table);
  EXPECT_EQ(member(reopen(seated), "table_session_id"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions WHERE table_id = " + std::to_string(seated_table)), 1);

  // Coming back unpaid onto a table that has another active order breaks the
  // one-active-order rule: refused, nothing changes.
  const auto unpaid = closed_order("ord-t4-old", "2026-03-01 09:30:00", 5000, 0, seated_table);
  insert_order("ord-t4-new", {.table_id = seated_table});
  const auto clash = reopen(unpaid);
  EXPECT_EQ(clash.rfind("ERR: reopen update failed: UNIQUE constraint failed", 0), 0u) << clash;
  EXPECT_EQ(text("SELECT service_status FROM restaurant_orders WHERE id = " + std::to_string(unpaid)), "closed");
}

TEST_F(OrderReopenCancel, OnlyAnOrderWithNothingPaidCanBeCancelled) {
  const auto paid = insert_order("ord-paid", {.payment_status = "paid"});
  const auto partial = insert_order("ord-partial", {.payment_status = "partial"});
  insert_payment(partial, 2000);
  // A status that says unpaid while live money stands on the order is refused too.
  const auto stale = insert_order("ord-stale");
  insert_payment(stale, 500);
  // Money that was handed back no longer counts.
  const auto returned = insert_order("ord-returned");
  const auto payment = insert_payment(returned, 1500);
  insert_payment(returned, -1500);
  exec("UPDATE restaurant_payments SET reversal_of_payment_id = " + std::to_string(payment) +
       " WHERE amount_cents = -1500");
  const auto voided = insert_order("ord-voided-payment");
  exec("INSERT INTO restaurant_payments (order_id, method, amount_cents, voided_at) VALUES (" +
       std::to_string(voided) + ", 'card', 900, '2026-03-01 09:00:00')");

  EXPECT_EQ(cancel(paid), "cannot cancel a paid order");
  EXPECT_EQ(cancel(partial), "cannot cancel a paid order");
  EXPECT_EQ(cancel(stale), "cannot cancel a paid order");
  EXPECT_EQ(cancel(returned), "ok");
  EXPECT_EQ(cancel(voided, "guest left"), "ok");
  EXPECT_EQ(cancel(voided), "order_not_found");
  EXPECT_EQ(cancel(999999), "order_not_found");

  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_orders WHERE deleted_at IS NULL"), 3);
  EXPECT_EQ(text("SELECT service_status || ' ' || void_reason || ' ' || (voided_at IS NOT NULL) FROM restaurant_orders "
                 "WHERE id = " + std::to_string(voided)),
            "closed guest left 1");
  EXPECT_EQ(text("SELECT void_reason FROM restaurant_orders WHERE id = " + std::to_string(returned)),
            "Kitchen order cancelled");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_payments"), 5);
}

TEST_F(OrderReopenCancel, ACancelEndsTheSeatingAndSendsAnOccupiedTableToCleaning) {
  const auto floor = insert_floor();
  const auto occupied = insert_table(floor, 12, "occupied");
  const auto available = insert_table(floor, 13, "available");
  exec("UPDATE floor_tables SET current_order_id = 'ord-12', current_guests = 4, seated_at = '2026-03-01 09:00:00' "
       "WHERE id = " + std::to_string(occupied));
  const auto product = insert_product("STEAK", 10);

  const auto order = insert_order("ord-12", {.table_id = occupied, .payment_status = "partial"});
  exec("INSERT INTO table_sessions (table_id, restaurant_order_id, guest_count) VALUES (" + std::to_string(occupied) +
       ", " + std::to_string(order) + ", 4)");
  exec("INSERT INTO restaurant_order_items (order_id, product_id, barcode, name, quantity, unit_price_cents, "
       "total_cents) VALUES (" + std::to_string(order) + ", " + std::to_string(product) +
       ", 'STEAK', 'Steak', 2, 2000, 4000)");

  EXPECT_EQ(cancel(order), "ok");
  EXPECT_EQ(text("SELECT status || '|' || current_order_id || '|' || current_guests || '|' || seated_at "
                 "FROM floor_tables WHERE id = " + std::to_string(occupied)),
            "cleaning||0|");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions WHERE closed_at IS NULL"), 0);
  // The items never took stock, so none comes back; the payment state stays.
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE id = " + std::to_string(product)), 10);
  EXPECT_EQ(text("SELECT payment_status FROM restaurant_orders WHERE id = " + std::to_string(order)), "partial");
  EXPECT_EQ(event_types(order), "<null>");

  // A free table stays as it is; a session a later order took over stays open.
  const auto old_order = insert_order("ord-13-old", {.table_id = available, .payment_status = "refunded"});
  const auto new_order = insert_order("ord-13-new", {.table_id = available});
  exec("INSERT INTO table_sessions (table_id, restaurant_order_id) VALUES (" + std::to_string(available) + ", " +
       std::to_string(new_order) + ")");
  EXPECT_EQ(cancel(old_order), "ok");
  EXPECT_EQ(text("SELECT status FROM floor_tables WHERE id = " + std::to_string(available)), "available");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions WHERE closed_at IS NULL"), 1);

  // A table that cannot be released fails the cancel, and nothing of it stays.
  exec("UPDATE floor_tables SET status = 'occupied' WHERE id = " + std::to_string(available) + ";"
       "CREATE TRIGGER floor_plan_locked BEFORE UPDATE ON floor_tables BEGIN "
       "SELECT RAISE(ABORT, 'floor plan locked'); END;");
  EXPECT_EQ(cancel(new_order), "table release failed: floor plan locked");
  EXPECT_EQ(text("SELECT COALESCE(deleted_at, 'live') FROM restaurant_orders WHERE id = " + std::to_string(new_order)),
            "live");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions WHERE closed_at IS NULL"), 1);
}

}  // namespace
}  // namespace pos::restaurant
