// The exchange of sold goods through its command: the difference, the stock,
// the rows written, and every refusal leaving the database as it was.
#include <gtest/gtest.h>

#include "cart_fixture.hpp"

namespace pos::test {
namespace {

class ExchangeTest : public CartTest {
 protected:
  void SetUp() override {
    CartTest::SetUp();
    tea_ = insert_product("A1", "Tea", 333, 10, 100);
    cup_ = insert_product("B2", "Cup", 500, 1, 250);
    exec("INSERT INTO product_variants (id, product_barcode, name, stock_quantity) VALUES (40, 'B2', 'Cup XL', 2)");
    exec("INSERT INTO sales (id, device_id, total_amount, total_amount_cents, items_count) VALUES (1, 'd', 20, 2000, 2)");
    exec("INSERT INTO sale_items (id, sale_id, product_id, barcode, product_name, quantity, unit_price, "
         "unit_price_cents, subtotal, subtotal_cents) VALUES (11, 1, " + std::to_string(tea_) +
         ", 'A1', 'Tea', 3, 3.33, 333, 10, 1000)");
    exec("INSERT INTO sale_items (id, sale_id, product_id, barcode, product_name, quantity, unit_price, "
         "unit_price_cents, subtotal, subtotal_cents, variant_id) VALUES (12, 1, " + std::to_string(cup_) +
         ", 'B2', 'Cup XL', 2, 5, 500, 10, 1000, 40)");
    exec("INSERT INTO sales (id, device_id, total_amount, items_count) VALUES (2, 'd', 5, 1)");
    exec("INSERT INTO sale_items (id, sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal) "
         "VALUES (21, 2, " + std::to_string(cup_) + ", 'B2', 'Cup', 1, 5, 5)");
    user_ = sign_in("Amal", "cashier");
  }

  std::string exchange(std::int64_t original, const std::string& returns, const std::string& adds,
                       const std::string& method = "") {
    return call_text("create_exchange_sale", R"({"originalSaleId":)" + std::to_string(original) +
                                                 R"(,"itemsToReturn":)" + returns + R"(,"itemsToAdd":)" + adds +
                                                 method + R"(,"paymentDeltaAmount":0,"deviceId":"till-2"})");
  }

  static std::string cup(int quantity, double subtotal, const std::string& variant = "null") {
    return R"({"product_id":2,"barcode":"B2","product_name":"Cup","quantity":)" + std::to_string(quantity) +
           R"(,"unit_price":5,"subtotal":)" + std::to_string(subtotal) + R"(,"variant_id":)" + variant + "}";
  }

  std::string state() {
    return std::to_string(scalar_int("SELECT COUNT(*) FROM sales")) + "/" +
           std::to_string(scalar_int("SELECT COUNT(*) FROM sale_items")) + "/" +
           std::to_string(scalar_int("SELECT COUNT(*) FROM sale_exchange_returns")) + "/" +
           std::to_string(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'exchange_created'")) + " stock " +
           std::to_string(scalar_int("SELECT SUM(stock_quantity) FROM products")) + "+" +
           std::to_string(scalar_int("SELECT stock_quantity FROM product_variants WHERE id = 40"));
  }

  std::int64_t tea_ = 0, cup_ = 0;
  commands::SessionUser user_;
};

TEST_F(ExchangeTest, SettlesTheDifferenceAndTracksUnitsGivenBack) {
  ASSERT_EQ(cup_, 2);
  // One of three teas back (a third of 10.00, rounded: 3.33), one cup out for 5.00.
  const auto first = exchange(1, R"([{"sale_item_id":11,"quantity":1}])", "[" + cup(1, 5) + "]");
  const auto id = scalar_int("SELECT MAX(id) FROM sales");
  ASSERT_EQ(first, std::to_string(id));
  const auto sale = "SELECT %s FROM sales WHERE id = " + std::to_string(id);
  auto col = [&](const std::string& c) { return scalar_int(std::string(sale).replace(sale.find("%s"), 2, c)); };
  EXPECT_EQ(col("total_amount_cents"), 167);
  EXPECT_EQ(col("exchange_of_sale_id"), 1);
  EXPECT_EQ(col("cashier_id"), user_.id);
  EXPECT_EQ(col("items_count"), 1);
  EXPECT_EQ(col("payment_method = 'cash' AND device_id = 'till-2' AND payment_status = 'paid'"), 1);
  EXPECT_EQ(scalar_int("SELECT cost_price_cents_at_sale FROM sale_items WHERE sale_id = " + std::to_string(id)), 250);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'A1'"), 11);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'B2'"), 0);
  EXPECT_EQ(scalar_int("SELECT credit_cents FROM sale_exchange_returns WHERE sale_item_id = 11"), 333);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE entry_id = 'exchange_1_" + std::to_string(id) +
                       "' AND user = '" + std::to_string(user_.id) + "' AND entity_id = '" + std::to_string(id) +
                       "' AND details = 'Exchange: returned 1 item(s) from sale #1, added 1 new item(s). Delta: 1.67'"),
            1);

  // A return of the same sale and barcode counts too, unless it was rejected.
  exec("INSERT INTO returns (product_barcode, product_name, quantity, status, original_sale_id) "
       "VALUES ('A1', 'Tea', 1, 'COMPLETED', 1), ('A1', 'Tea', 1, 'REJECTED', 1)");
  EXPECT_EQ(exchange(1, R"([{"sale_item_id":11,"quantity":2}])", "[]"),
            "ERR: Cannot return 2 units — only 1 of 3 remain to return");
  // The rest of the line comes back whole: its remaining credit, money handed back.
  const auto second = exchange(1, R"([{"sale_item_id":11,"quantity":1}])", "[]");
  ASSERT_EQ(second.rfind("ERR", 0), std::string::npos) << second;
  EXPECT_EQ(scalar_int("SELECT payment_method = 'refund' AND total_amount_cents = 0 AND items_count = 0 "
                       "FROM sales WHERE id = " + second),
            1);
  EXPECT_EQ(exchange(1, R"([{"sale_item_id":11,"quantity":1}])", "[]"),
            "ERR: Cannot return 1 units — only 0 of 3 remain to return");
  // Within one exchange the entries of one line add up.
  EXPECT_EQ(exchange(1, R"([{"sale_item_id":12,"quantity":1},[12,2]])", "[]"),
            "ERR: Cannot return 2 units — only 1 of 2 remain to return");
}

TEST_F(ExchangeTest, RefusalsLeaveEverythingAsItWas) {
  exec("INSERT INTO sales (id, device_id, total_amount, items_count, exchange_of_sale_id) VALUES (3, 'd', 0, 0, 1)");
  const auto before = state();
  struct Case {
    std::int64_t original;
    std::string returns;
    std::string adds;
    std::string answer;
  };
  const Case cases[] = {
      {99, "[]", "[]", "ERR: Original sale not found"},
      {3, "[]", "[]", "ERR: Cannot exchange a sale that is already an exchange (max 1 hop)"},
      {1, R"([{"sale_item_id":21,"quantity":1}])", "[]", "ERR: Sale item 21 not found"},
      {1, R"([{"sale_item_id":11,"quantity":0}])", "[]", "ERR: Return quantity for sale item 11 must be at least 1"},
      {1, R"([{"sale_item_id":11,"quantity":4}])", "[]", "ERR: Cannot return 4 units — only 3 were sold"},
      {1, "[]", "[" + cup(0, 0) + "]", "ERR: Invalid quantity 0 for product 'Cup'"},
      // The second line lacks stock: the restock and the first line are undone.
      {1, R"([{"sale_item_id":11,"quantity":1}])", "[" + cup(1, 5) + "," + cup(1, 5) + "]",
       "ERR: Insufficient stock for 'Cup'"},
      {1, "[]", "[" + cup(3, 15, "40") + "]", "ERR: Insufficient variant stock for 'Cup': 2 available — need 3"},
      {1, "[]", "[" + cup(1, 5, "77") + "]", "ERR: Insufficient variant stock for 'Cup': 0 available — need 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exchange(c.original, c.returns, c.adds), c.answer) << c.returns << " " << c.adds;
    EXPECT_EQ(state(), before) << c.answer;
  }

  exec("INSERT INTO settings (key, value) VALUES ('feature_tax_enabled', 'TRUE'), ('pos_tax_config', 'not json')");
  EXPECT_EQ(exchange(1, "[]", "[]"), "ERR: Stored exchange tax configuration is malformed");
  exec("UPDATE settings SET value = '{\"enabled\": true}' WHERE key = 'pos_tax_config'");
  EXPECT_EQ(exchange(1, "[]", "[]"), "ERR: Tax-enabled exchanges require a return followed by a new taxed checkout");
  EXPECT_EQ(state(), before);
  exec("UPDATE settings SET value = '{\"enabled\": false} ' WHERE key = 'pos_tax_config'");
  // An even exchange with an empty method given: stored as given.
  const auto even = exchange(1, "[]", "[]", R"(,"paymentDeltaMethod":"")");
  ASSERT_EQ(even.rfind("ERR", 0), std::string::npos) << even;
  EXPECT_EQ(scalar_int("SELECT payment_method = '' AND total_amount_cents = 0 FROM sales WHERE id = " + even), 1);

  sign_in("Walid", "waiter");
  EXPECT_EQ(exchange(1, "[]", "[]"), "ERR: Permission denied: returns.add");
}

TEST_F(ExchangeTest, MethodFollowsTheDifferenceWithinACent) {
  // Tea sold at 10.00 for 3; whole line back credits exactly 10.00.
  struct Case {
    double taken;
    const char* method;
    std::int64_t total_cents;
  };
  const Case cases[] = {{10.01, "even_exchange", 1}, {9.99, "even_exchange", 0}, {10.02, "cash", 2}};
  std::int64_t line = 1000;
  for (const auto& c : cases) {
    exec("INSERT INTO sale_items (id, sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
         "subtotal_cents) VALUES (" + std::to_string(line += 10) + ", 1, 1, 'A1', 'Tea', 3, 3.33, 10, 1000)");
    exec("UPDATE products SET stock_quantity = 5 WHERE id = 2");
    const auto id = exchange(1, R"([{"sale_item_id":)" + std::to_string(line) + R"(,"quantity":3}])",
                             "[" + cup(1, c.taken) + "]");
    ASSERT_EQ(id.rfind("ERR", 0), std::string::npos) << id;
    EXPECT_EQ(scalar_int("SELECT total_amount_cents FROM sales WHERE id = " + id), c.total_cents) << c.taken;
    EXPECT_EQ(scalar_int("SELECT payment_method = '" + std::string(c.method) + "' FROM sales WHERE id = " + id), 1)
        << c.taken;
  }
}

TEST_F(ExchangeTest, StartUpAddsTheReturnedUnitsTableWithoutMovingTheVersion) {
  const auto version = scalar_int("SELECT CAST(value AS INTEGER) FROM settings WHERE key = 'db_schema_version'");
  ASSERT_EQ(version, 105);
  exec("DROP TABLE sale_exchange_returns");
  auto reopened = db::open_store_database(dir_.path() / "store.db");
  ASSERT_TRUE(reopened) << reopened.error().message;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sale_exchange_returns'"), 1);
  EXPECT_EQ(scalar_int("SELECT CAST(value AS INTEGER) FROM settings WHERE key = 'db_schema_version'"), version);
}

}  // namespace
}  // namespace pos::test
