// Customers reached by public id or loyalty card: the card lookup, the
// purchase history gathered from sales, credit accounts and the loyalty
// ledger, and tying a sale to a customer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "customers/customers_test_support.hpp"

namespace pos::customers {
namespace {

class CustomerHistory : public test::CustomersTest {
 protected:
  void SetUp() override {
    CustomersTest::SetUp();
    exec("INSERT INTO products (id, barcode, name, price, price_cents, stock_quantity) VALUES (1, 'P1', 'Tea', 5, 500, 100)");
  }

  // A sale of 10.00 (or `total` in cents) at `day` of 2024.
  void sale(std::int64_t id, const std::string& day, const std::string& customer, const std::string& status = "'paid'",
            std::int64_t total = 1000) {
    exec("INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, payment_status, "
         "customer_id) VALUES (" + std::to_string(id) + ", '2024-" + day + " 10:00:00', 'till', " +
         std::to_string(total / 100.0) + ", " + std::to_string(total) + ", 1, " + status + ", " + customer + ")");
  }
  void lines(std::int64_t sale_id, int count) {
    for (int i = 1; i <= count; ++i) {
      exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
           "subtotal, subtotal_cents) VALUES (" + std::to_string(sale_id) + ", 1, 'P1', 'Line " + std::to_string(i) +
           "', 2, 2.5, 250, 5, 500)");
    }
  }
  std::string history(const std::string& customer_id, const std::string& limit = "") {
    return call_text("get_customer_purchase_history",
                     R"({"customerId": ")" + customer_id + "\"" + (limit.empty() ? "" : ", \"limit\": " + limit) + "}");
  }
};

// The sale ids of a history answer, in its order.
std::vector<std::int64_t> sale_ids(const std::string& answer) {
  std::vector<std::int64_t> ids;
  const std::string key = R"("sale_id":)";
  for (auto at = answer.find(key); at != std::string::npos; at = answer.find(key, at + 1))
    ids.push_back(std::stoll(answer.substr(at + key.size())));
  return ids;
}

TEST_F(CustomerHistory, GathersPaidSalesFromTheSaleTheCreditAccountAndTheLedgerOnce) {
  sign_in("Owner", "admin");
  const auto row = add_customer("C1", "Amina");
  add_customer("C2", "Other");
  sale(1, "01-01", "'C1'");
  sale(2, "02-01", "NULL");          // booked on the customer's credit account
  sale(3, "03-01", "NULL", "NULL");  // in the ledger; no status counts as paid
  sale(4, "04-01", "'C1'", "'unpaid'");
  sale(5, "05-01", "'C1'", "'refunded'");
  sale(6, "06-01", "'C1'");          // also on the credit account
  sale(7, "07-01", "'C2'");
  sale(8, "08-01", "NULL", "'unpaid'");  // on the credit account but unpaid
  exec(R"(INSERT INTO customer_credits (id, customer_id, customer_name) VALUES (1, 'C1', 'Amina'), (2, 'C2', 'Other');
          INSERT INTO credit_transactions (credit_id, amount, type, sale_id) VALUES
            (1, 10, 'charge', 2), (1, 10, 'charge', 6), (1, 10, 'charge', 8), (1, 5, 'payment', NULL),
            (1, 5, 'payment', 0), (2, 10, 'charge', 7))");
  exec("INSERT INTO loyalty_transactions (id, customer_row_id, customer_id, customer_name, transaction_type, points, "
       "balance_after, reference, sale_id, created_at, created_by_name) VALUES ('loyalty-tx-1', " +
       std::to_string(row) + ", 'C1', 'Amina', 'earn', 10, 10, 'Sale #3', 3, '2024-03-01T10:00:00+00:00', 'Owner')");

  EXPECT_EQ(sale_ids(history("C1")), (std::vector<std::int64_t>{6, 3, 2, 1}));
  // The id is trimmed before it is looked for; a blank one finds nothing.
  EXPECT_EQ(sale_ids(history("  C1 ")), (std::vector<std::int64_t>{6, 3, 2, 1}));
  EXPECT_EQ(history("   "), "[]");
  EXPECT_EQ(history("C9"), "[]");
  EXPECT_EQ(sale_ids(history("C2")), (std::vector<std::int64_t>{7}));
}

TEST_F(CustomerHistory, ASaleShowsItsFirstTwelveLinesAndItsDiscountOrNull) {
  sign_in("Owner", "admin");
  add_customer("C1", "Amina");
  sale(1, "01-01", "'C1'", "'paid'", 1234);
  lines(1, 15);
  exec("UPDATE sales SET items_count = 15, payment_method = 'card', discount_amount = 1.5, discount_amount_cents = 150 "
       "WHERE id = 1");
  sale(2, "02-01", "'C1'");
  exec("UPDATE sales SET payment_method = NULL, discount_amount = NULL, discount_amount_cents = 0 WHERE id = 2");
  sale(3, "03-01", "'C1'");
  exec("UPDATE sales SET discount_amount = 0, discount_amount_cents = 0 WHERE id = 3");

  const auto answer = history("C1");
  std::string twelve;
  for (int i = 1; i <= 12; ++i) {
    twelve += std::string(i == 1 ? "" : ",") + R"({"product_name":"Line )" + std::to_string(i) +
              R"(","quantity":2,"unit_price":2.5,"subtotal":5.0})";
  }
  EXPECT_EQ(answer,
            R"([{"sale_id":3,"timestamp":"2024-03-01 10:00:00","total_amount":10.0,"items_count":1,)"
            R"("payment_method":"cash","discount_amount":0.0,"items":[]},)"
            R"({"sale_id":2,"timestamp":"2024-02-01 10:00:00","total_amount":10.0,"items_count":1,)"
            R"("payment_method":null,"discount_amount":null,"items":[]},)"
            R"({"sale_id":1,"timestamp":"2024-01-01 10:00:00","total_amount":12.34,"items_count":15,)"
            R"("payment_method":"card","discount_amount":1.5,"items":[)" + twelve + "]}]");
}

TEST_F(CustomerHistory, TheLimitStaysWithinOneAndAHundred) {
  sign_in("Owner", "admin");
  add_customer("C1", "Amina");
  exec(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)
          INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, customer_id)
          SELECT i, printf('2024-01-01 10:%02d:%02d', i / 60, i % 60), 'till', 1, 100, 1, 'C1' FROM n)");
  struct Case {
    std::string limit;
    std::size_t count;
    std::int64_t newest;
  };
  for (const auto& c : std::vector<Case>{{"", 30, 120}, {"null", 30, 120}, {"0", 1, 120}, {"-5", 1, 120},
                                          {"7", 7, 120}, {"500", 100, 120}}) {
    const auto ids = sale_ids(history("C1", c.limit));
    ASSERT_EQ(ids.size(), c.count) << "limit " << c.limit;
    EXPECT_EQ(ids.front(), c.newest);
    EXPECT_EQ(ids.back(), c.newest - static_cast<std::int64_t>(c.count) + 1) << "limit " << c.limit;
  }
  EXPECT_NE(history("C1", "2.5").find("`limit`"), std::string::npos);

  sign_in("Wael", "warehouse");
  EXPECT_EQ(history("C1"), "ERR: Permission denied: customers");
}

TEST_F(CustomerHistory, LinkingASaleSetsItsTrimmedCustomerAndClearsItsSupplier) {
  sign_in("Owner", "admin");
  exec("INSERT INTO suppliers (id, name) VALUES (1, 'Grossiste')");
  sale(1, "01-01", "'C2'");
  exec("UPDATE sales SET supplier_id = 1 WHERE id = 1");
  const auto totals_before = scalar_int("SELECT COUNT(*) FROM customer_sale_effects");

  EXPECT_EQ(call_text("link_sale_to_customer", R"({"saleId": 1, "customerId": "  C1 "})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE id = 1 AND customer_id = 'C1' AND supplier_id IS NULL"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_sale_effects"), totals_before);
  EXPECT_EQ(sale_ids(history("C1")), (std::vector<std::int64_t>{1}));

  EXPECT_EQ(call_text("link_sale_to_customer", R"({"saleId": 999, "customerId": "C1"})"),
            "ERR: Invalid parameter name: Sale #999 not found");
  EXPECT_EQ(call_text("link_sale_to_customer", R"({"saleId": 1, "customerId": " \t "})"),
            "ERR: customer_id is required");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE id = 1 AND customer_id = 'C1'"), 1);

  // Once the sale's points and totals went to C1, it stays C1's.
  add_customer("C1", "Amina");
  EXPECT_EQ(call_text("attach_customer_effects_to_sale", R"({"saleId": 1, "customerId": "C1"})").rfind("ERR", 0),
            std::string::npos);
  EXPECT_EQ(call_text("link_sale_to_customer", R"({"saleId": 1, "customerId": "C2"})"),
            "ERR: Invalid parameter name: SALE_ALREADY_ATTACHED_TO_DIFFERENT_CUSTOMER");
  EXPECT_EQ(call_text("link_sale_to_customer", R"({"saleId": 1, "customerId": "C1"})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE id = 1 AND customer_id = 'C1'"), 1);

  sign_in("Wael", "warehouse");
  EXPECT_EQ(call_text("link_sale_to_customer", R"({"saleId": 1, "customerId": "C3"})"),
            "ERR: Permission denied: checkout");
}

TEST_F(CustomerHistory, TheLoyaltyCardFindsOnlyALiveCustomerAndOnlyForStaffWhoSeeCustomers) {
  const auto row = add_customer("C1", "Amina");
  const auto gone = add_customer("C2", "Gone");
  exec("UPDATE customers SET loyalty_barcode = 'LC-1' WHERE id = " + std::to_string(row));
  exec("UPDATE customers SET loyalty_barcode = 'LC-2', deleted_at = '2025-01-01' WHERE id = " + std::to_string(gone));

  EXPECT_EQ(call_text("find_customer_by_loyalty_barcode", R"({"barcode": "LC-1"})"), "ERR: Authentication required");
  sign_in("Wael", "warehouse");
  EXPECT_EQ(call_text("find_customer_by_loyalty_barcode", R"({"barcode": "LC-1"})"),
            "ERR: Permission denied: customers");

  sign_in("Sara", "cashier");
  const auto found = call_text("find_customer_by_loyalty_barcode", R"({"barcode": "LC-1"})");
  EXPECT_EQ(found.rfind(R"({"id":)" + std::to_string(row) + R"(,"customer_id":"C1","name":"Amina",)", 0), 0u) << found;
  for (const std::string barcode : {"LC-2", "lc-1", "LC-", "LC-1 "})
    EXPECT_EQ(call_text("find_customer_by_loyalty_barcode", R"({"barcode": ")" + barcode + R"("})"), "null") << barcode;
}

}  // namespace
}  // namespace pos::customers
