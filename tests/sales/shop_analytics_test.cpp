// The analytics queries over paid sales for the assistants' tools, and the
// placeholder-name test of the product-pair insight.
#include <gtest/gtest.h>

#include "commands/commands_test_support.hpp"
#include "json/writer.hpp"
#include "sales/repeated_block.hpp"
#include "sales/shop_analytics.hpp"

namespace pos::sales {
namespace {

constexpr std::string_view kStart = "2024-05-01 00:00:00";
constexpr std::string_view kEnd = "2024-06-01 00:00:00";

class ShopAnalytics : public test::CommandsTest {
 protected:
  // May 2024 with one sale before it, sales on both bounds' sides, an unpaid
  // sale, voided lines, a line whose product is gone and a completed return.
  void seed_may() {
    exec(R"(
      INSERT INTO users (id, name, role) VALUES (10, 'Amina', 'cashier'), (11, 'Karim', 'cashier');
      INSERT INTO products (id, barcode, name, price, category, stock_quantity) VALUES
        (1, 'COLA', 'Coca-Cola 33cl', 2, 'Drinks', 10), (2, 'CHIPS', 'Chips', 3, 'Snacks', 0),
        (3, 'GUM', 'Gum', 1, 'Snacks', 5), (4, 'OLD', 'Old stock', 1, 'Misc', 0),
        (5, 'GONE', 'Ghost', 5, 'Misc', 0), (6, 'FZ', 'Fizzy', 2, 'Drinks', 2);
      INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, payment_status,
                         cashier_id, customer_id, payment_method, discount_amount, discount_amount_cents) VALUES
        (1, '2024-05-02 10:00:00', 'till', 20, 2000, 3, 'paid', 10, 'C1', 'cash', 1, 100),
        (2, '2024-05-03 11:00:00', 'till', 10, 1000, 1, 'paid', 11, 'C2', '  ', 0, 0),
        (3, '2024-05-04 12:00:00', 'till', 5, 0, 2, 'paid', NULL, 'C1', 'card', 0, 0),
        (4, '2024-04-20 09:00:00', 'till', 7, 700, 1, 'paid', 10, 'C1', 'cash', 0, 0),
        (5, '2024-05-05 09:00:00', 'till', 100, 10000, 1, 'unpaid', 11, 'C3', 'cash', 50, 5000),
        (6, '2024-06-01 00:00:00', 'till', 9, 900, 1, 'paid', 11, 'C4', 'cash', 3, 300),
        (7, '2024-05-06 18:00:00', 'till', 3, 300, 1, 'paid', 10, '  ', 'cash', 0, 0);
      INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal,
                              subtotal_cents, item_status) VALUES
        (1, 1, 'COLA', 'Coca-Cola 33cl', 4, 2, 8, 800, NULL),
        (1, 2, 'CHIPS', 'Chips', 2, 3, 6, 600, 'served'),
        (1, 2, 'CHIPS', 'Chips', 1, 3, 3, 300, 'voided'),
        (2, 6, 'FZ', 'Classic Cola 1L', 1, 2, 2, 200, NULL),
        (3, 5, 'GONE', 'Ghost item', 1, 5, 5, 0, NULL),
        (3, 1, 'COLA', 'Coca-Cola 33cl', 1, 2, 2, 200, 'voided'),
        (4, 1, 'COLA', 'Coca-Cola 33cl', 1, 7, 7, 700, NULL),
        (5, 2, 'CHIPS', 'Chips', 30, 3, 90, 9000, NULL),
        (6, 3, 'GUM', 'Gum', 9, 1, 9, 900, NULL),
        (7, 2, 'CHIPS', 'Chips', 1, 3, 3, 300, NULL);
      INSERT INTO returns (original_sale_id, product_barcode, product_name, quantity, refund_amount,
                           refund_amount_cents, status, completed_at) VALUES
        (1, 'COLA', 'Coca-Cola 33cl', 4, 8, 800, 'COMPLETED', '2024-05-03 10:00:00');
      PRAGMA foreign_keys = OFF;
      DELETE FROM products WHERE id = 5;
      PRAGMA foreign_keys = ON;
    )");
  }

  static std::string texts(const Result<std::vector<json::Value>>& rows) {
    if (!rows) return "error: " + rows.error().message;
    std::string out;
    for (const auto& row : *rows) out += json::json_value_to_text(row) + "\n";
    return out;
  }
};

TEST_F(ShopAnalytics, TopProductsRankLineRevenueWithSearchAndCategory) {
  seed_may();
  const std::string chips =
      R"({"barcode":"CHIPS","category":"Snacks","first_sale_at":"2024-05-02 10:00:00","last_sale_at":"2024-05-06 18:00:00","name":"Chips","product_id":2,"quantity_sold":3,"revenue":9.0,"transactions":2})"
      "\n";
  const std::string cola =
      R"({"barcode":"COLA","category":"Drinks","first_sale_at":"2024-05-02 10:00:00","last_sale_at":"2024-05-02 10:00:00","name":"Coca-Cola 33cl","product_id":1,"quantity_sold":4,"revenue":8.0,"transactions":1})"
      "\n";
  const std::string ghost =
      R"({"barcode":null,"category":null,"first_sale_at":"2024-05-04 12:00:00","last_sale_at":"2024-05-04 12:00:00","name":"Ghost item","product_id":null,"quantity_sold":1,"revenue":5.0,"transactions":1})"
      "\n";
  const std::string fizzy =
      R"({"barcode":"FZ","category":"Drinks","first_sale_at":"2024-05-03 11:00:00","last_sale_at":"2024-05-03 11:00:00","name":"Classic Cola 1L","product_id":6,"quantity_sold":1,"revenue":2.0,"transactions":1})"
      "\n";
  using Filter = std::optional<std::string>;
  const struct {
    const char* name;
    std::int64_t limit;
    Filter search, category;
    std::string expected;
  } cases[] = {
      {"all", 10, std::nullopt, std::nullopt, chips + cola + ghost + fizzy},
      {"blank filters apply nothing", 10, " ", "\t", chips + cola + ghost + fizzy},
      // by the product's name, and by the name a line was sold under
      {"search", 10, "  cola ", std::nullopt, cola + fizzy},
      {"search by barcode", 10, "chip", std::nullopt, chips},
      {"category", 10, std::nullopt, "Snacks", chips},
      {"search and category", 10, "cola", "Drinks", cola + fizzy},
      {"limit 0 takes one", 0, std::nullopt, std::nullopt, chips},
      {"negative limit takes one", -5, std::nullopt, std::nullopt, chips},
      {"limit 2", 2, std::nullopt, std::nullopt, chips + cola},
  };
  for (const auto& c : cases)
    EXPECT_EQ(texts(query_top_products(*db_, kStart, kEnd, c.limit, c.search, c.category)), c.expected) << c.name;

  EXPECT_EQ(texts(query_top_products(*db_, "2023-01-01", "2023-02-01", 10, std::nullopt, std::nullopt)), "");
}

TEST_F(ShopAnalytics, RankedListsNeverExceedFiftyRows) {
  exec(R"(
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
    INSERT INTO products (id, barcode, name, price, stock_quantity) SELECT i, 'B' || i, 'P' || i, 1, 1 FROM n;
    INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, discount_amount_cents,
                       cashier_id)
      VALUES (1, '2024-05-10 10:00:00', 'till', 60, 6000, 60, 0, NULL);
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
    INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, subtotal_cents)
      SELECT 1, i, 'B' || i, 'P' || i, 1, 1, 1, 100 FROM n;
  )");
  for (const std::int64_t limit : {50, 500}) {
    const auto top = query_top_products(*db_, kStart, kEnd, limit, std::nullopt, std::nullopt);
    ASSERT_TRUE(top) << top.error().message;
    EXPECT_EQ(top->size(), 50u) << limit;
    const auto through = query_sell_through_rates(*db_, kStart, kEnd, limit, std::nullopt);
    ASSERT_TRUE(through) << through.error().message;
    EXPECT_EQ(through->size(), 50u) << limit;
  }
  EXPECT_EQ(clamp_analytics_limit(0), 1);
  EXPECT_EQ(clamp_analytics_limit(-7), 1);
  EXPECT_EQ(clamp_analytics_limit(51), 50);
  EXPECT_EQ(clamp_analytics_limit(20), 20);
}

TEST_F(ShopAnalytics, CustomersSellThroughStaffAndPaymentMethods) {
  seed_may();
  const auto customers = query_customer_analytics(*db_, kStart, kEnd);
  ASSERT_TRUE(customers) << customers.error().message;
  // C1 bought in April too (repeat, not new); C2 first bought in May (new); C4 only on the end bound.
  EXPECT_EQ(json::json_value_to_text(*customers),
            R"({"average_customer_revenue":17.5,"customers_with_sales":2,"new_customers":1,"repeat_customers":1,"repeat_purchase_rate_percent":50.0})");
  const auto nobody = query_customer_analytics(*db_, "2023-01-01", "2023-02-01");
  ASSERT_TRUE(nobody) << nobody.error().message;
  EXPECT_EQ(json::json_value_to_text(*nobody),
            R"({"average_customer_revenue":0.0,"customers_with_sales":0,"new_customers":0,"repeat_customers":0,"repeat_purchase_rate_percent":0.0})");

  EXPECT_EQ(texts(query_sell_through_rates(*db_, kStart, kEnd, 10, std::nullopt)),
            R"({"barcode":"COLA","category":"Drinks","name":"Coca-Cola 33cl","product_id":1,"sell_through_rate":0.4,"stock_on_hand":10,"units_sold":4})"
            "\n"
            R"({"barcode":"CHIPS","category":"Snacks","name":"Chips","product_id":2,"sell_through_rate":null,"stock_on_hand":0,"units_sold":3})"
            "\n"
            R"({"barcode":"FZ","category":"Drinks","name":"Fizzy","product_id":6,"sell_through_rate":0.5,"stock_on_hand":2,"units_sold":1})"
            "\n"
            R"({"barcode":"GUM","category":"Snacks","name":"Gum","product_id":3,"sell_through_rate":0.0,"stock_on_hand":5,"units_sold":0})"
            "\n");
  // The category limits what is summed; other products with stock still show, unsold, by name.
  const auto snacks = query_sell_through_rates(*db_, kStart, kEnd, 10, "Snacks");
  ASSERT_TRUE(snacks) << snacks.error().message;
  std::vector<std::string> order;
  for (const auto& row : *snacks) order.push_back(*row.get("barcode")->get_string() + ":" +
                                                  std::to_string(*row.get("units_sold")->get_i64()));
  EXPECT_EQ(order, (std::vector<std::string>{"CHIPS:3", "COLA:0", "FZ:0", "GUM:0"}));

  EXPECT_EQ(texts(query_void_discount_by_staff(*db_, kStart, kEnd, 10)),
            R"({"discount_total":1.0,"discounted_sales":1,"sales_with_voided_items":1,"staff_id":10,"staff_name":"Amina"})"
            "\n"
            R"({"discount_total":0.0,"discounted_sales":0,"sales_with_voided_items":1,"staff_id":0,"staff_name":"Unattributed"})"
            "\n");

  EXPECT_EQ(texts(query_payment_method_breakdown(*db_, kStart, kEnd)),
            R"({"payment_method":"cash","revenue":23.0,"transactions":2})"
            "\n"
            R"({"payment_method":"unknown","revenue":10.0,"transactions":1})"
            "\n"
            R"({"payment_method":"card","revenue":5.0,"transactions":1})"
            "\n");

  for (const auto& empty : {query_void_discount_by_staff(*db_, "2023-01-01", "2023-02-01", 10),
                            query_payment_method_breakdown(*db_, "2023-01-01", "2023-02-01")})
    EXPECT_EQ(texts(empty), "");
}

TEST_F(ShopAnalytics, TodaysTotalsCountOnlyTodaysPaidSales) {
  exec(R"(
    INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, items_count, payment_status) VALUES
      (datetime('now'), 'till', 12.5, 0, 1, 'paid'),
      (datetime('now'), 'till', 3, 300, 1, 'paid'),
      (datetime('now'), 'till', 40, 4000, 1, 'unpaid'),
      (datetime('now', '-2 days'), 'till', 40, 4000, 1, 'paid');
  )");
  auto g = guard();
  const auto today = sum_sales_totals(*g);
  ASSERT_TRUE(today) << today.error().message;
  EXPECT_DOUBLE_EQ(today->revenue, 15.5);
  EXPECT_EQ(today->count, 2);
}

TEST(RepeatedBlock, OneShortBlockWrittenAtLeastThreeTimes) {
  const std::pair<std::string_view, bool> cases[] = {
      {"aaaaaaa", false},  // 7 characters
      {"aaaaaaaa", true},
      {"abababab", true},  // block 2 within 8 / 3
      {"abcabcab", false},
      {"abcabcabc", true},
      {"abcdabcd", false},  // block 4 above 8 / 3
      {"abcdabcdabcd", true},
      {"abcdefghiabcdefghiabcdefghi", false},  // a 9-character block is never tried
      {"abcdefghabcdefghabcdefgh", true},      // 8 is
      {"ééééééé", false},                      // 14 bytes but 7 characters
      {"éééééééé", true},
      {"سسسسسسسس", true},
      {"منتجمنتجمنتج", true},
      {"Coca-Cola 33cl", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_repeated_block_text(text), expected) << text;
}

}  // namespace
}  // namespace pos::sales
