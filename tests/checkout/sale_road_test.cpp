// Whole sales through the checkout command: every stage of the transaction
// on a real store database, and all-or-nothing when one of them refuses.
#include <gtest/gtest.h>

#include <map>

#include "checkout_test_support.hpp"

namespace pos::checkout {
namespace {

using test::CheckoutTest;

class SaleRoad : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    sign_in("Nadia", "admin");
  }

  // Row count of every table, to show that a call wrote nothing at all.
  std::map<std::string, std::int64_t> table_counts() {
    std::vector<std::string> tables;
    {
      auto g = guard();
      auto names = db::query_rows(*g, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", {},
                                  db::read_text);
      EXPECT_TRUE(names) << names.error().message;
      if (names) tables = *names;
    }
    std::map<std::string, std::int64_t> counts;
    for (const auto& table : tables) counts[table] = scalar_int("SELECT COUNT(*) FROM \"" + table + "\"");
    return counts;
  }

  static std::string item(std::int64_t product_id, const std::string& barcode, int quantity, int price,
                          const std::string& extra = "") {
    return R"({"sale_id":0,"product_id":)" + std::to_string(product_id) + R"(,"barcode":")" + barcode +
           R"(","product_name":"Item )" + barcode + R"(","quantity":)" + std::to_string(quantity) +
           R"(,"unit_price":)" + std::to_string(price) + R"(,"subtotal":)" + std::to_string(price * quantity) +
           extra + "}";
  }

  std::string sell(const std::string& items, const std::string& extra) {
    return call_text("create_sale_with_payment", R"({"deviceId":"till-1","items":[)" + items + "]" + extra + "}");
  }

  static bool failed(const std::string& answer) { return answer.rfind("ERR", 0) == 0; }
};

TEST_F(SaleRoad, CashSaleOfAVariantABatchAndAPlainLine) {
  const auto shirt = insert_product("SH", 2000, 10);
  const auto pills = insert_product("PL", 500, 20);
  const auto plain = insert_product("PN", 300, 10);
  exec("INSERT INTO product_variants (product_barcode, name, stock_quantity, is_active) VALUES ('SH', 'M red', 5, 1)");
  const auto variant = scalar_int("SELECT id FROM product_variants WHERE product_barcode = 'SH'");
  exec("INSERT INTO product_batches (product_barcode, batch_id, quantity) VALUES ('PL', 'L1', 8)");
  const auto batch = scalar_int("SELECT id FROM product_batches WHERE batch_id = 'L1'");
  exec("UPDATE products SET cost_price_cents = 200 WHERE barcode = 'PL'");
  exec("UPDATE products SET cost_price_cents = 120 WHERE barcode = 'PN'");

  const auto items = item(shirt, "SH", 1, 20, R"(,"variant_id":)" + std::to_string(variant)) + "," +
                     item(pills, "PL", 3, 5, R"(,"batch_id":"L1")") + "," + item(plain, "PN", 2, 3);
  const auto id = sell(items, R"(,"paymentMethod":"cash","amountReceived":50,"changeGiven":9,"batchDecrements":[)"
                              R"({"batch_id":)" + std::to_string(batch) + R"(,"qty":3,"product_barcode":"PL"}])");
  ASSERT_FALSE(failed(id)) << id;

  const auto sale = "FROM sales WHERE id = " + id;
  EXPECT_EQ(text_value("SELECT payment_method " + sale), "cash");
  EXPECT_EQ(scalar_int("SELECT total_amount_cents " + sale), 4100);
  EXPECT_EQ(scalar_int("SELECT amount_received_cents " + sale), 5000);
  EXPECT_EQ(scalar_int("SELECT change_given_cents " + sale), 900);
  EXPECT_EQ(scalar_int("SELECT items_count " + sale), 6);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items WHERE sale_id = " + id), 3);

  // The variant line takes the variant's stock, not the product's.
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM product_variants WHERE id = " + std::to_string(variant)), 4);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'SH'"), 10);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'PL'"), 17);
  EXPECT_EQ(scalar_int("SELECT CAST(quantity AS INTEGER) FROM product_batches WHERE id = " + std::to_string(batch)), 5);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'PN'"), 8);

  // The cost of each line is frozen at the sale.
  const auto cost = [&](const std::string& barcode) {
    return scalar_int("SELECT cost_price_cents_at_sale FROM sale_items WHERE barcode = '" + barcode +
                      "' AND sale_id = " + id);
  };
  EXPECT_EQ(cost("PL"), 200);
  EXPECT_EQ(cost("PN"), 120);
  exec("UPDATE products SET cost_price_cents = 999");
  EXPECT_EQ(cost("PL"), 200);

  // One tender: no split rows.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_payment_splits"), 0);
}

TEST_F(SaleRoad, AnImeiIsSoldOnlyOnce) {
  const auto phone = insert_product("PH", 15000, 5);
  const auto line = item(phone, "PH", 1, 150, R"(,"imei":"356938035643809")");
  const auto first = sell(line, R"(,"paymentMethod":"cash","amountReceived":150)");
  ASSERT_FALSE(failed(first)) << first;
  EXPECT_EQ(sell(line, R"(,"paymentMethod":"cash","amountReceived":150)"),
            "ERR: Invalid parameter name: Sale blocked: IMEI 356938035643809 was already sold since it was last "
            "acquired ('Item PH')");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 1);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'PH'"), 4);
}

TEST_F(SaleRoad, ALateRefusalLeavesNoRowAnywhere) {
  const auto tea = insert_product("T", 1000, 10);
  exec("INSERT INTO customers (customer_id, name) VALUES ('C-1', 'Amina')");
  const auto before = table_counts();
  // Every stage up to the trade-in deal has written its rows by then.
  const auto answer = sell(item(tea, "T", 2, 10), R"(,"paymentMethod":"cash","amountReceived":20,"customerId":"C-1",)"
                                                  R"("postCommitJobs":[{"kind":"loyalty","payload":"{}"}],)"
                                                  R"("phoneExchangeDeal":{"notes":"swap"})");
  EXPECT_EQ(answer,
            "ERR: Invalid parameter name: phone_exchange_deal_idempotency_key is required when phone_exchange_deal "
            "is set");
  EXPECT_EQ(table_counts(), before);
}

TEST_F(SaleRoad, ARepeatedRequestIdAnswersTheFirstSaleAndWritesNothing) {
  const auto tea = insert_product("T", 1000, 10);
  const auto body = item(tea, "T", 2, 10);
  const auto first = sell(body, R"(,"paymentMethod":"cash","requestId":"till-1-0001")");
  ASSERT_FALSE(failed(first)) << first;
  const auto before = table_counts();
  EXPECT_EQ(sell(body, R"(,"paymentMethod":"cash","requestId":"till-1-0001")"), first);
  EXPECT_EQ(table_counts(), before);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'T'"), 8);
}

TEST_F(SaleRoad, SplitTendersAreRecordedWithTheirRows) {
  const auto tea = insert_product("T", 1000, 10);
  const auto id = sell(item(tea, "T", 4, 10),
                       R"(,"splitPayments":[{"method":"cash","amount":30,"amountReceived":35,"changeGiven":5},)"
                       R"({"method":"card","amount":10,"amountReceived":10,"changeGiven":0}])");
  ASSERT_FALSE(failed(id)) << id;
  const auto sale = "FROM sales WHERE id = " + id;
  EXPECT_EQ(text_value("SELECT payment_method " + sale), "split");
  EXPECT_EQ(scalar_int("SELECT amount_received_cents " + sale), 4500);
  EXPECT_EQ(scalar_int("SELECT change_given_cents " + sale), 500);
  EXPECT_EQ(text_value("SELECT group_concat(method || ':' || amount_cents || ':' || amount_received_cents || ':' || "
                       "change_given_cents, ' ') FROM (SELECT * FROM sale_payment_splits WHERE sale_id = " +
                       id + " ORDER BY id)"),
            "cash:3000:3500:500 card:1000:1000:0");

  // An empty list is no split: the single method settles the sale.
  const auto single = sell(item(tea, "T", 1, 10), R"(,"paymentMethod":"card","splitPayments":[])");
  ASSERT_FALSE(failed(single)) << single;
  EXPECT_EQ(text_value("SELECT payment_method FROM sales WHERE id = " + single), "card");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_payment_splits WHERE sale_id = " + single), 0);
}

}  // namespace
}  // namespace pos::checkout
