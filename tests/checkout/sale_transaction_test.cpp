// The sale-creation transaction's own rules: refusals before and inside the
// transaction, the money figures of the sale row, idempotency, and that a
// late failure leaves nothing behind.
#include <gtest/gtest.h>

#include "checkout/sale_amounts.hpp"
#include "checkout/sale_transaction.hpp"
#include "checkout_test_support.hpp"

namespace pos::checkout {
namespace {

using test::CheckoutTest;

class SaleTransaction : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    cashier_ = add_user("Nadia", "cashier");
  }
  SaleRequest request_for(std::vector<SaleItem> lines) {
    SaleRequest request;
    request.device_id = "till-1";
    request.items = std::move(lines);
    request.cashier_id = cashier_;
    return request;
  }
  std::string failure_of(const SaleRequest& request) {
    auto result = record_sale(*db_, request);
    return result ? "<ok>" : result.error().message;
  }
  std::int64_t sales() { return scalar_int("SELECT COUNT(*) FROM sales"); }

  std::int64_t cashier_ = 0;
};

TEST_F(SaleTransaction, WritesTheSaleRowAndItsLines) {
  const auto a = insert_product("A", 1000);
  const auto b = insert_product("B", 250);
  exec("UPDATE products SET cost_price_cents = 0, cost_price = 12.5 WHERE id = " + std::to_string(a));
  exec("UPDATE products SET cost_price_cents = NULL, cost_price = 1.25 WHERE id = " + std::to_string(b));
  auto first = line(a, 2, 10.0);
  first.serials = std::vector<std::string>{"S1", "S2"};
  auto second = line(b, 3, 2.5);
  second.serials = std::vector<std::string>{};
  auto request = request_for({first, second});
  request.tip_amount = 0.5;
  request.discount_amount = 2.0;
  request.discount_type = "fixed";
  const auto id = record_sale(*db_, request);
  ASSERT_TRUE(id) << id.error().message;

  const auto row = "FROM sales WHERE id = " + std::to_string(*id);
  EXPECT_EQ(scalar_int("SELECT items_count " + row), 5);
  EXPECT_EQ(scalar_int("SELECT subtotal_cents " + row), 2750);
  EXPECT_EQ(scalar_int("SELECT total_amount_cents " + row), 2750 - 200 + 50);
  EXPECT_EQ(scalar_int("SELECT patient_copay_cents " + row), 2750 - 200 + 50);
  EXPECT_EQ(scalar_int("SELECT cashier_id " + row), cashier_);
  EXPECT_EQ(text_value("SELECT discount_type " + row), "fixed");
  EXPECT_EQ(text_value("SELECT payment_status " + row), "paid");
  EXPECT_EQ(text_value("SELECT request_id " + row), "<null>");
  // A stored cent cost of 0 is kept; the real column counts only when the
  // cent column is NULL.
  EXPECT_EQ(scalar_int("SELECT cost_price_cents_at_sale FROM sale_items WHERE product_id = " + std::to_string(a)), 0);
  EXPECT_EQ(scalar_int("SELECT cost_price_cents_at_sale FROM sale_items WHERE product_id = " + std::to_string(b)), 125);
  EXPECT_EQ(text_value("SELECT serials FROM sale_items WHERE product_id = " + std::to_string(a)), R"(["S1","S2"])");
  EXPECT_EQ(text_value("SELECT serials FROM sale_items WHERE product_id = " + std::to_string(b)), "<null>");

  // The short form: no discount type, no cashier, no amounts.
  const auto simple = record_simple_sale(*db_, "till-2", {line(a, 1, 10.0)}, std::nullopt);
  ASSERT_TRUE(simple) << simple.error().message;
  const auto simple_row = "FROM sales WHERE id = " + std::to_string(*simple);
  EXPECT_EQ(text_value("SELECT discount_type " + simple_row), "none");
  EXPECT_EQ(text_value("SELECT CAST(cashier_id AS TEXT) " + simple_row), "<null>");
  EXPECT_EQ(scalar_int("SELECT discount_amount_cents + tax_amount_cents + tip_amount_cents " + simple_row), 0);
}

TEST_F(SaleTransaction, RefusesBadRequestsAndWritesNothing) {
  const auto a = insert_product("A", 1000);
  struct Case {
    std::function<void(SaleRequest&)> change;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {[](SaleRequest& r) { r.items.clear(); }, "Invalid parameter name: Sale must contain at least one item"},
      {[](SaleRequest& r) { r.items[0].quantity = 0; },
       "Invalid parameter name: Invalid quantity 0 for product 'Product " + std::to_string(a) + "'"},
      {[](SaleRequest& r) { r.items[0].unit_price = -1; },
       "Invalid parameter name: Negative unit price for product 'Product " + std::to_string(a) + "'"},
      {[](SaleRequest& r) { r.patient_id = 999; }, "Invalid parameter name: Patient not found"},
      // Without the tax engine no tax may be charged.
      {[](SaleRequest& r) { r.tax_amount = 1.5; },
       "Invalid parameter name: Tax cannot be applied while the tax feature or tax engine is disabled"},
      {[](SaleRequest& r) { r.subtotal = 9.99; },
       "Invalid parameter name: Sale subtotal mismatch: expected 10, got 9.99"},
      {[](SaleRequest& r) { r.discount_amount = 10.01; }, "Invalid parameter name: Discount cannot exceed subtotal"},
      {[](SaleRequest& r) {
         r.applied_gift_card_amount = 6.0;
         r.trade_in_amount = 4.01;
       },
       "Invalid parameter name: Gift card and trade-in together cannot exceed the customer amount due"},
      // The deal is refused after the sale row and its lines were written.
      {[](SaleRequest& r) { r.phone_exchange_deal = json::Value::object({{"notes", "x"}}); },
       "Invalid parameter name: phone_exchange_deal_idempotency_key is required when phone_exchange_deal is set"},
      {[](SaleRequest& r) { r.customer_id = "C-404"; }, "Invalid parameter name: CUSTOMER_NOT_FOUND"},
  };
  for (const auto& c : cases) {
    auto request = request_for({line(a, 1, 10.0)});
    c.change(request);
    EXPECT_EQ(failure_of(request), c.failure);
  }
  EXPECT_EQ(sales(), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items"), 0);

  // Edges that pass: a discount equal to the subtotal, a trade-in equal to
  // the amount due, a subtotal that matches.
  auto request = request_for({line(a, 1, 10.0)});
  request.discount_amount = 10.0;
  request.subtotal = 10.0;
  EXPECT_EQ(failure_of(request), "<ok>");
  // (A gift-card amount needs a verified card, which the tender tests cover.)
  request = request_for({line(a, 1, 10.0)});
  request.trade_in_amount = 10.0;
  EXPECT_EQ(failure_of(request), "<ok>");
  EXPECT_EQ(sales(), 2);
}

TEST_F(SaleTransaction, InsurerShareFollowsTheLinesPercentages) {
  const auto a = insert_product("A", 10000);
  const auto b = insert_product("B", 5000);
  auto covered = line(a, 1, 100.0);
  covered.mutuelle_coverage_percent = 70;
  auto request = request_for({covered, line(b, 1, 50.0)});
  const auto without = record_sale(*db_, request);
  request.mutuelle_id = 3;
  const auto with = record_sale(*db_, request);
  ASSERT_TRUE(without && with);
  const auto figures = [&](std::int64_t id) {
    return std::pair{scalar_int("SELECT mutuelle_coverage_cents FROM sales WHERE id = " + std::to_string(id)),
                     scalar_int("SELECT patient_copay_cents FROM sales WHERE id = " + std::to_string(id))};
  };
  EXPECT_EQ(figures(*with), (std::pair<std::int64_t, std::int64_t>{7000, 8000}));
  EXPECT_EQ(figures(*without), (std::pair<std::int64_t, std::int64_t>{0, 15000}));

  // The share never exceeds the total and a negative one counts 0.
  auto over = line(a, 1, 10.0);
  over.mutuelle_coverage_percent = 150;
  EXPECT_EQ(insurer_coverage_cents({over}, 1000), 1000);
  over.mutuelle_coverage_percent = -20;
  EXPECT_EQ(insurer_coverage_cents({over}, 1000), 0);
  EXPECT_EQ(insurer_coverage_cents({over}, -5), 0);
}

TEST_F(SaleTransaction, RepeatedRequestIdAnswersTheFirstSale) {
  const auto a = insert_product("A", 1000);
  auto request = request_for({line(a, 1, 10.0)});
  request.request_id = "req-1";
  const auto first = record_sale(*db_, request);
  ASSERT_TRUE(first) << first.error().message;
  // The repeat is answered before any check: even a changed request.
  request.items[0].quantity = 0;
  const auto second = record_sale(*db_, request);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(sales(), 1);

  // An empty request id is no key: two such sales are two rows, both NULL.
  request = request_for({line(a, 1, 10.0)});
  request.request_id = "";
  ASSERT_TRUE(record_sale(*db_, request));
  ASSERT_TRUE(record_sale(*db_, request));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE request_id IS NULL"), 2);
}

TEST_F(SaleTransaction, CustomerAndCameraStepsRunInsideTheSale) {
  const auto a = insert_product("A", 1000);
  exec("INSERT INTO customers (customer_id, name) VALUES ('C-1', 'Amina')");
  exec("INSERT INTO cctv_cameras (name, host, device_id, pre_seconds, post_seconds) VALUES ('Till', '10.0.0.9', "
       "'till-1', 10, 30)");
  exec("INSERT INTO cctv_cameras (name, host, device_id) VALUES ('Other till', '10.0.0.8', 'till-9')");
  auto request = request_for({line(a, 2, 10.0)});
  request.customer_id = "C-1";
  const auto id = record_sale(*db_, request);
  ASSERT_TRUE(id) << id.error().message;
  EXPECT_EQ(scalar_int("SELECT total_spent_cents FROM customers WHERE customer_id = 'C-1'"), 2000);
  EXPECT_EQ(scalar_int("SELECT total_orders FROM customers WHERE customer_id = 'C-1'"), 1);
  EXPECT_EQ(scalar_int("SELECT sale_total_cents FROM customer_sale_effects WHERE sale_id = " + std::to_string(*id)),
            2000);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_video_bookmarks WHERE sale_id = " + std::to_string(*id)), 1);
  EXPECT_EQ(scalar_int("SELECT CAST(strftime('%s', end_time) - strftime('%s', start_time) AS INTEGER) FROM "
                       "sale_video_bookmarks"),
            40);
}

TEST(SaleAmounts, ShortestAmountsAndTradeInNotes) {
  EXPECT_EQ(shortest_amount_text(1250), "12.5");
  EXPECT_EQ(shortest_amount_text(1000), "10");
  EXPECT_EQ(shortest_amount_text(999), "9.99");
  EXPECT_EQ(shortest_amount_text(-5), "-0.05");

  const auto notes_of = [](json::Value deal) {
    const auto out = deal_with_sale_reference(std::move(deal), 42);
    const auto* notes = out.as_object().find("notes");
    return notes ? notes->as_string() : std::string("<none>");
  };
  EXPECT_EQ(notes_of(json::Value::object({{"notes", "  Screen cracked "}})), "Screen cracked \u2014 Sale #42");
  EXPECT_EQ(notes_of(json::Value::object({{"notes", "Sale #42 swap "}})), "Sale #42 swap");
  EXPECT_EQ(notes_of(json::Value::object({})), "Trade-in at checkout \u2014 Sale #42");
  EXPECT_EQ(notes_of(json::Value::object({{"notes", 7}})), "Trade-in at checkout \u2014 Sale #42");
  EXPECT_EQ(deal_with_sale_reference(json::Value("x"), 42), json::Value("x"));
}

}  // namespace
}  // namespace pos::checkout
