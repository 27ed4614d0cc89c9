// Seating sessions on top of the dining-room fixture: six floor tables, a
// signed-in user and orders linked both ways to a table's open session.
#pragma once

#include <cstdint>
#include <string>

#include "restaurant_test_support.hpp"

namespace pos::test {

class TableSessionTest : public RestaurantTest {
 protected:
  void SetUp() override {
    RestaurantTest::SetUp();
    user_ = sign_in("Nadia", "admin");
    const auto floor = insert_floor();
    for (int n = 1; n <= 6; ++n) insert_table(floor, n);
  }

  std::string open(std::int64_t table_id, const std::string& extra = "") {
    return call_text("restaurant_open_table_session",
                     "{\"tableId\":" + std::to_string(table_id) + extra + "}");
  }
  std::int64_t open_id(std::int64_t table_id) {
    const auto text = open(table_id);
    EXPECT_EQ(text.rfind("{\"id\":", 0), 0u) << text;
    return scalar_int("SELECT id FROM table_sessions WHERE table_id = " + std::to_string(table_id) +
                      " AND closed_at IS NULL");
  }

  // An open order on `table_id` linked both ways to the table's open session;
  // `money` sets further columns ("tax_cents = 30").
  std::int64_t seed_order(std::int64_t table_id, const std::string& money = "") {
    const auto session = scalar_int("SELECT id FROM table_sessions WHERE table_id = " + std::to_string(table_id) +
                                    " AND closed_at IS NULL");
    const auto order = insert_order("ord-" + std::to_string(++orders_), OrderSeed{.table_id = table_id});
    exec("UPDATE restaurant_orders SET table_session_id = " + std::to_string(session) +
         (money.empty() ? "" : ", " + money) + " WHERE id = " + std::to_string(order));
    exec("UPDATE table_sessions SET restaurant_order_id = " + std::to_string(order) + " WHERE id = " +
         std::to_string(session));
    return order;
  }
  void seed_item(std::int64_t order_id, std::int64_t total_cents, const std::string& kitchen_status = "pending") {
    insert_item(order_id, ItemSeed{.unit_price_cents = total_cents, .course = 2, .kitchen_status = kitchen_status});
  }
  void seed_payment(std::int64_t order_id, std::int64_t amount_cents, bool voided = false) {
    const auto id = insert_payment(order_id, amount_cents);
    if (voided) exec("UPDATE restaurant_payments SET voided_at = datetime('now') WHERE id = " + std::to_string(id));
  }

  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& r) { return r.get_text(0); });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<error>");
  }

  commands::SessionUser user_;
  int orders_ = 0;
};

}  // namespace pos::test
