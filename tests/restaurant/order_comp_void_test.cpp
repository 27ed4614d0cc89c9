// Comps and voids through their commands: the item leaves the bill, a comp
// needs an approving manager, and a void gives ingredients back only where
// the linked sale's recipe deduction took them.
#include <gtest/gtest.h>

#include <string>

#include "accounts/pin_lockouts.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "order_money_test_support.hpp"

namespace pos::restaurant {
namespace {

class CompVoid : public test::OrderMoneyTest {
 protected:
  void SetUp() override {
    OrderMoneyTest::SetUp();
    supervisor_ = sign_in("Sara", "supervisor");
  }

  std::string comp(std::int64_t order, std::int64_t item, std::int64_t manager, const std::string& extra = "") {
    return call_text("restaurant_comp_order_item", R"({"orderId":)" + std::to_string(order) + R"(,"itemId":)" +
                                                       std::to_string(item) + R"(,"reason":"birthday","managerUserId":)" +
                                                       std::to_string(manager) + extra + "}");
  }

  std::string void_item(std::int64_t order, std::int64_t item, const std::string& reason = "sent back") {
    return call_text("restaurant_void_order_item", R"({"orderId":)" + std::to_string(order) + R"(,"itemId":)" +
                                                       std::to_string(item) + R"(,"reason":")" + reason + R"("})");
  }

  static std::string field(const std::string& answer, std::string_view key) {
    auto value = json::parse_json_value_text(answer);
    if (!value) return "<not json: " + answer + ">";
    const auto* member = value->get(key);
    return member ? json::json_value_to_text(*member) : "<missing>";
  }

  std::string status_of(std::int64_t item) {
    auto g = guard();
    return db::query_row(*g, "SELECT kitchen_status FROM restaurant_order_items WHERE id = ?1", {item}, db::read_text)
        .value_or("<missing>");
  }

  commands::SessionUser supervisor_;
};

TEST_F(CompVoid, CompTakesTheItemOffTheBillAndKeepsItsRow) {
  const auto order = add_order({.subtotal_cents = 5000, .total_cents = 5400, .balance_cents = 5400});
  const auto item = add_item(order, {.quantity = 2, .total_cents = 1800, .kitchen_status = "served"});

  const auto answer = comp(order, item, supervisor_.id);
  EXPECT_EQ(field(answer, "kitchen_status"), R"("comped")");
  EXPECT_EQ(field(answer, "comp_reason"), R"("birthday")");
  EXPECT_EQ(field(answer, "comp_user_id"), std::to_string(supervisor_.id));
  EXPECT_EQ(field(answer, "total_cents"), "1800");
  EXPECT_EQ(money_of(order), "3200/3600/0/3600 unpaid");
  EXPECT_EQ(last_payload(order, "comp_applied"),
            R"({"actor_user_id":)" + std::to_string(supervisor_.id) + R"(,"item_id":)" + std::to_string(item) +
                R"(,"item_total_cents":1800,"manager_user_id":)" + std::to_string(supervisor_.id) +
                R"(,"reason":"birthday","was_fired":true})");

  // The balance never drops below 0; subtotal and total lose the whole item.
  const auto small = add_order({.subtotal_cents = 1000, .total_cents = 1000, .paid_cents = 0, .balance_cents = 1000});
  const auto big = add_item(small, {.total_cents = 1800});
  EXPECT_EQ(field(void_item(small, big), "kitchen_status"), R"("voided")");
  EXPECT_EQ(money_of(small), "-800/-800/0/0 unpaid");
}

TEST_F(CompVoid, AnItemLeavesTheBillOnceAndOnlyFromItsOwnLiveOrder) {
  const auto order = add_order({.subtotal_cents = 3000, .total_cents = 3000, .balance_cents = 3000});
  const auto other = add_order({.subtotal_cents = 500, .total_cents = 500, .balance_cents = 500});
  const auto comped = add_item(order);
  const auto voided = add_item(order);
  const auto foreign = add_item(other);
  const auto cancelled = add_order({.total_cents = 500, .deleted_at = "2026-03-01 09:00:00"});
  const auto of_cancelled = add_item(cancelled);
  ASSERT_EQ(field(comp(order, comped, supervisor_.id), "kitchen_status"), R"("comped")");
  ASSERT_EQ(field(void_item(order, voided, ""), "void_reason"), R"("")");  // an empty reason is a reason
  const auto money = money_of(order);
  const auto logged = count("restaurant_order_events");

  struct Case {
    std::string answer;
    std::string expected;
  };
  const Case cases[] = {
      {comp(order, comped, supervisor_.id), "ERR: item_already_voided_or_comped"},
      {void_item(order, comped), "ERR: item_already_voided_or_comped"},
      {comp(order, voided, supervisor_.id), "ERR: item_already_voided_or_comped"},
      {void_item(order, voided), "ERR: item_already_voided_or_comped"},
      {void_item(order, foreign), "ERR: item_not_found"},
      {comp(order, 999, supervisor_.id), "ERR: item_not_found"},
      {void_item(cancelled, of_cancelled), "ERR: order_not_found"},
      {comp(cancelled, of_cancelled, supervisor_.id), "ERR: order_not_found"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.answer, c.expected);
  EXPECT_EQ(money_of(order), money);
  EXPECT_EQ(count("restaurant_order_events"), logged);
  EXPECT_EQ(status_of(foreign) + status_of(of_cancelled), "pendingpending");
}

TEST_F(CompVoid, AnotherManagersApprovalNeedsTheirPinUnderTheLockOut) {
  const auto order = add_order({.subtotal_cents = 5000, .total_cents = 5000, .balance_cents = 5000});
  const auto item = add_item(order);
  const auto omar = add_user_with_pin("Omar", "manager", "2468");
  const auto wafa = add_user_with_pin("Wafa", "waiter", "1357");
  const auto gone = add_user_with_pin("Ghita", "manager", "9999");
  exec("UPDATE users SET active = 0 WHERE id = " + std::to_string(gone));
  const std::string denied = "ERR: Permission denied: restaurant.comp";

  struct Case {
    std::int64_t manager;
    std::string extra;
  };
  const Case refused[] = {
      {omar, ""},                           // no PIN
      {omar, R"(,"managerPin":"0000")"},    // a wrong PIN (counted)
      {wafa, R"(,"managerPin":"1357")"},    // a waiter does not hold the key
      {gone, R"(,"managerPin":"9999")"},    // an inactive account
      {999, R"(,"managerPin":"2468")"},     // no such account
  };
  for (const auto& c : refused) EXPECT_EQ(comp(order, item, c.manager, c.extra), denied) << c.manager;
  EXPECT_EQ(scalar_int("SELECT failed_attempts FROM pin_lockouts WHERE user_id = " + std::to_string(omar)), 1);
  EXPECT_EQ(status_of(item), "pending");
  EXPECT_EQ(denied_rows(), 0);

  // A locked account is refused even with the right PIN.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(accounts::record_pin_failure(*db_, omar, test::kPinnedNow));
  EXPECT_EQ(comp(order, item, omar, R"(,"managerPin":"2468")"), denied);
  EXPECT_EQ(status_of(item), "pending");

  ASSERT_TRUE(accounts::clear_pin_lockout(*db_, omar));
  const auto answer = comp(order, item, omar, R"(,"managerPin":"2468")");
  EXPECT_EQ(field(answer, "comp_user_id"), std::to_string(omar));
  EXPECT_NE(last_payload(order, "comp_applied").find(R"("manager_user_id":)" + std::to_string(omar)),
            std::string::npos);

  // Without the comp key nobody gets as far as naming a manager.
  sign_in("Walid", "waiter");
  EXPECT_EQ(comp(order, add_item(order), omar, R"(,"managerPin":"2468")"), denied);
  EXPECT_EQ(denied_rows(), 1);
  EXPECT_EQ(call_text("restaurant_void_order_item", R"({"orderId":1,"itemId":1})").rfind("ERR: invalid args `reason`", 0),
            0u);
}

class VoidStock : public CompVoid {
 protected:
  void SetUp() override {
    CompVoid::SetUp();
    add_product("DISH", 0);
    add_product("FLOUR", 10);
    add_product("OIL", 10);
    add_product("SALT", 10);
    add_product("GHOST", 10);
    // Four portions a batch: 0.5 flour, 2 oil, 1 salt and 1 of an ingredient
    // whose product is deleted after the sale.
    exec("INSERT INTO recipes (id, product_barcode, product_name, yield_quantity) VALUES (1, 'DISH', 'Dish', 4)");
    exec("INSERT INTO recipe_ingredients (recipe_id, product_barcode, product_name, quantity, unit) VALUES "
         "(1, 'FLOUR', 'Flour', 0.5, 'kg'), (1, 'OIL', 'Oil', 2, NULL), (1, 'SALT', 'Salt', 1, 'g'), "
         "(1, 'GHOST', 'Ghost', 1, NULL)");
  }
};

TEST_F(VoidStock, AFiredVoidGivesBackOnlyWhatTheLinkedSaleTook) {
  // Three dishes sold; the deduction ran for flour, oil and the ghost, not salt.
  const auto sale = sell_and_deduct("DISH", 3, {"FLOUR", "OIL", "GHOST"});
  exec("DELETE FROM products WHERE barcode = 'GHOST'");
  ASSERT_EQ(stock_of("FLOUR"), 9);  // 0.375 taken as one unit
  ASSERT_EQ(stock_of("OIL"), 8);    // 1.5 taken as two
  const auto order =
      add_order({.subtotal_cents = 900, .total_cents = 900, .balance_cents = 900, .legacy_sale_id = sale});
  const auto item = add_item(order, {.barcode = "DISH", .quantity = 3, .total_cents = 900, .kitchen_status = "served"});

  // A COMMIT that fails takes the stock, the item, the totals and the events back.
  exec("CREATE TEMP TABLE commit_parent (id INTEGER PRIMARY KEY);"
       "CREATE TEMP TABLE commit_child (parent_id INTEGER REFERENCES commit_parent(id) DEFERRABLE INITIALLY DEFERRED);"
       "CREATE TEMP TRIGGER break_commit AFTER UPDATE ON main.products BEGIN INSERT INTO commit_child VALUES (1); END;");
  EXPECT_EQ(void_item(order, item), "ERR: commit failed: FOREIGN KEY constraint failed");
  EXPECT_EQ(stock_of("FLOUR") * 100 + stock_of("OIL"), 908);
  EXPECT_EQ(status_of(item), "served");
  EXPECT_EQ(money_of(order), "900/900/0/900 unpaid");
  EXPECT_EQ(count("restaurant_order_events"), 0);
  exec("DROP TRIGGER break_commit");

  EXPECT_EQ(field(void_item(order, item), "kitchen_status"), R"("voided")");
  EXPECT_EQ(stock_of("FLOUR"), 10);
  EXPECT_EQ(stock_of("OIL"), 10);
  EXPECT_EQ(stock_of("SALT"), 10);
  EXPECT_EQ(last_payload(order, "recipe_deduction_reversed"),
            R"({"actor_user_id":)" + std::to_string(supervisor_.id) + R"(,"barcode":"DISH","ingredients":[)"
            R"({"amount":0.375,"barcode":"FLOUR","name":"Flour","skipped":null,"stock_delta":1,"unit":"kg"},)"
            R"({"amount":1.5,"barcode":"OIL","name":"Oil","skipped":null,"stock_delta":2,"unit":null},)"
            R"({"amount":0.75,"barcode":"SALT","name":"Salt","skipped":"not_deducted","stock_delta":1,"unit":"g"},)"
            R"({"amount":0.75,"barcode":"GHOST","name":"Ghost","skipped":"ingredient_product_missing",)"
            R"("stock_delta":1,"unit":null}],"item_id":)" + std::to_string(item) +
                R"(,"quantity_voided":3,"reason":"void_after_fire"})");
  EXPECT_EQ(last_payload(order, "void_partial"),
            R"({"actor_user_id":)" + std::to_string(supervisor_.id) +
                R"(,"barcode":"DISH","ingredients_restored_count":4,"item_id":)" + std::to_string(item) +
                R"(,"item_total_cents":900,"quantity_voided":3,"reason":"sent back","was_fired":true})");
  EXPECT_EQ(money_of(order), "0/0/0/0 unpaid");
}

TEST_F(VoidStock, VoidsOfOneSaleNeverGiveBackMoreThanItTook) {
  // Two dishes on one line: 0.25 flour and 1 oil, each taken as one unit.
  const auto sale = sell_and_deduct("DISH", 2, {"FLOUR", "OIL"});
  ASSERT_EQ(stock_of("FLOUR") * 100 + stock_of("OIL"), 909);
  const auto order = add_order({.total_cents = 1000, .balance_cents = 1000, .legacy_sale_id = sale});
  const auto first = add_item(order, {.barcode = "DISH", .quantity = 1, .kitchen_status = "served"});
  const auto second = add_item(order, {.barcode = "DISH", .quantity = 1, .kitchen_status = "served"});

  // Each half rounds up to a whole unit, but the sale took one of each.
  void_item(order, first);
  EXPECT_EQ(stock_of("FLOUR") * 100 + stock_of("OIL"), 1010);
  void_item(order, second);
  EXPECT_EQ(stock_of("FLOUR") * 100 + stock_of("OIL"), 1010);
  const auto payload = last_payload(order, "recipe_deduction_reversed");
  EXPECT_NE(payload.find(R"("barcode":"FLOUR","name":"Flour","skipped":"not_deducted")"), std::string::npos)
      << payload;
  EXPECT_NE(payload.find(R"("barcode":"OIL","name":"Oil","skipped":"not_deducted")"), std::string::npos) << payload;
}

TEST_F(VoidStock, NothingGoesBackWhereNothingLeft) {
  // An order without a linked sale: its ingredients never left stock.
  const auto unlinked = add_order({.total_cents = 900, .balance_cents = 900});
  const auto served = add_item(unlinked, {.barcode = "DISH", .quantity = 3, .kitchen_status = "served"});
  void_item(unlinked, served);
  EXPECT_EQ(stock_of("FLOUR") + stock_of("OIL") + stock_of("SALT"), 30);
  const auto reversed = last_payload(unlinked, "recipe_deduction_reversed");
  EXPECT_EQ(reversed.find(R"("skipped":null)"), std::string::npos) << reversed;

  // A pending item, a fired half portion and a fired dish without a recipe
  // restore nothing and log only the void.
  const auto sale = sell_and_deduct("DISH", 1, {"FLOUR", "OIL"});
  const auto linked = add_order({.total_cents = 900, .balance_cents = 900, .legacy_sale_id = sale});
  struct Case {
    test::MoneyItemSeed item;
    bool fired;
  };
  const Case cases[] = {
      {{.barcode = "DISH", .quantity = 1, .kitchen_status = "pending"}, false},
      {{.barcode = "DISH", .quantity = 0.5, .kitchen_status = "ready"}, true},
      {{.barcode = "SOUP", .quantity = 2, .kitchen_status = "preparing"}, true},
  };
  const auto flour = stock_of("FLOUR");
  for (const auto& c : cases) {
    const auto item = add_item(linked, c.item);
    void_item(linked, item);
    const auto payload = last_payload(linked, "void_partial");
    EXPECT_NE(payload.find(R"("ingredients_restored_count":0)"), std::string::npos) << payload;
    EXPECT_NE(payload.find(std::string(R"("was_fired":)") + (c.fired ? "true" : "false")), std::string::npos)
        << payload;
  }
  EXPECT_EQ(last_payload(linked, "recipe_deduction_reversed"), "<none>");
  EXPECT_EQ(stock_of("FLOUR"), flour);
}

}  // namespace
}  // namespace pos::restaurant
