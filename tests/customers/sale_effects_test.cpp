// What a sale does to its customer: totals, tier-weighted points, one "earn"
// row and one effects row, exactly once per sale; and attaching a customer
// to a recorded sale through the command.
#include <gtest/gtest.h>

#include <limits>

#include "checkout/sale_transaction.hpp"
#include "customers/customer_sale_effects.hpp"
#include "db/transaction.hpp"
#include "loyalty_test_support.hpp"

namespace pos::test {
namespace {

class SaleEffects : public LoyaltyTest {
 protected:
  // Applies the effects in a transaction of its own, as the sale does; a
  // failure rolls back. Answers the points or "ERR: <text>".
  std::string apply(std::int64_t sale_id, const std::string& customer_id, std::int64_t total_cents) {
    auto g = guard();
    auto transaction = db::Transaction::immediate(*g);
    EXPECT_TRUE(transaction);
    auto points = customers::apply_customer_sale_effects(*g, sale_id, customer_id, total_cents, owner_.id, "Owner",
                                                         kPinnedNow);
    if (!points) return "ERR: " + points.error().message;
    EXPECT_TRUE(transaction->commit());
    return std::to_string(*points);
  }
};

TEST_F(SaleEffects, PointsFollowRateAndTierReachedBeforeTheSale) {
  struct Case {
    const char* config;  // nullptr: no settings row
    std::int64_t balance;
    std::int64_t total_cents;
    std::int64_t points;
  };
  const Case cases[] = {
      {nullptr, 0, 1999, 19},                                                     // bronze, rounded down
      {nullptr, 600, 1000, 12},                                                   // silver 12.5
      {nullptr, 490, 1000, 10},                                                   // tier of the balance before
      {nullptr, 5000, 1000, 20},                                                  // platinum
      {R"({"points_per_currency":2.5,"tier_multipliers":{"bronze":0}})", 0, 1000, 0},
      {R"({"enabled":false})", 0, 5000, 0},
      {R"({"enabled":"no"})", 0, 5000, 50},                                       // only false switches off
      {R"({"tier_thresholds":{"gold":100}})", 200, 1000, 15},                     // gold tried before silver
      {R"({"tier_multipliers":{"gold":150}})", 2000, 1000, 15},                   // out of range: default 1.5
      {R"({"points_per_currency":0})", 0, 1000, 0},
      {R"({"points_per_currency":20000})", 0, 1000, 10},                          // out of range: default 1.0
      {"not json", 0, 1000, 10},
      {"[1,2]", 600, 1000, 12},
      {nullptr, 0, -500, 0},                                                      // negative total counts as 0
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.config ? c.config : "<no config>") + " balance " + std::to_string(c.balance));
    if (c.config) set_config(c.config);
    else exec("DELETE FROM settings WHERE key = 'pos_loyalty_config'");
    const auto customer = "C-" + std::to_string(++n);
    add_customer(customer, "Amina", c.balance);
    const auto sale = add_sale(c.total_cents);

    EXPECT_EQ(apply(sale, customer, c.total_cents), std::to_string(c.points));
    const auto where = " WHERE customer_id = '" + customer + "'";
    EXPECT_EQ(balance(customer), c.balance + c.points);
    EXPECT_EQ(scalar_int("SELECT total_orders FROM customers" + where), 1);
    EXPECT_EQ(scalar_int("SELECT total_spent_cents FROM customers" + where), std::max<std::int64_t>(c.total_cents, 0));
    EXPECT_EQ(scalar_int("SELECT version FROM customers" + where), 2);
    EXPECT_EQ(scalar_text("SELECT sale_total_cents || '/' || loyalty_points_awarded FROM customer_sale_effects "
                          "WHERE sale_id = " + std::to_string(sale)),
              std::to_string(std::max<std::int64_t>(c.total_cents, 0)) + "/" + std::to_string(c.points));
    if (c.points > 0) {
      EXPECT_EQ(scalar_text("SELECT transaction_type || '/' || points || '/' || balance_after || '/' || reference || "
                            "'/' || sale_id || '/' || created_by_name || '/' || created_at FROM loyalty_transactions" +
                            where),
                "earn/" + std::to_string(c.points) + "/" + std::to_string(c.balance + c.points) + "/Sale #" +
                    std::to_string(sale) + "/" + std::to_string(sale) + "/Owner/2026-03-01T10:00:00.250+00:00");
    } else {
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM loyalty_transactions" + where), 0);
    }
  }
}

TEST_F(SaleEffects, AppliedOncePerSaleAndNeverForAnotherCustomer) {
  add_customer("C-1", "Amina", 0);
  add_customer("C-2", "Bilal", 0);
  const auto sale = add_sale(2500);

  EXPECT_EQ(apply(sale, "  C-1 ", 2500), "25");
  EXPECT_EQ(apply(sale, "C-1", 9999), "25");  // replay: first points, nothing written
  EXPECT_EQ(apply(sale, "C-2", 2500), "ERR: Invalid parameter name: SALE_ALREADY_ATTACHED_TO_DIFFERENT_CUSTOMER");
  EXPECT_EQ(balance("C-1"), 25);
  EXPECT_EQ(balance("C-2"), 0);
  EXPECT_EQ(scalar_int("SELECT total_orders FROM customers WHERE customer_id = 'C-1'"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM loyalty_transactions"), 1);
  EXPECT_EQ(scalar_text("SELECT customer_id FROM customer_sale_effects"), "C-1");  // stored trimmed
  {
    // The check that every customer-setting operation runs.
    auto g = guard();
    EXPECT_TRUE(customers::check_sale_effects_customer(*g, sale, " C-1 "));
    EXPECT_TRUE(customers::check_sale_effects_customer(*g, sale + 1, "C-2"));  // no effects yet
    const auto other = customers::check_sale_effects_customer(*g, sale, "C-2");
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().message, "Invalid parameter name: SALE_ALREADY_ATTACHED_TO_DIFFERENT_CUSTOMER");
  }

  // The effects row and the ledger are append-only.
  auto g = guard();
  for (const char* sql : {"UPDATE customer_sale_effects SET loyalty_points_awarded = 99",
                          "DELETE FROM customer_sale_effects", "UPDATE loyalty_transactions SET points = 99",
                          "DELETE FROM loyalty_transactions"}) {
    auto done = db::conn_execute_batch(*g, sql);
    ASSERT_FALSE(done) << sql;
    EXPECT_NE(done.error().message.find("REWIND_IMMUTABLE"), std::string::npos) << done.error().message;
  }
}

TEST_F(SaleEffects, RefusalsLeaveNothingBehind) {
  add_customer("C-1", "Amina", 0);
  add_customer("TWIN", "Twin one", 0);
  add_customer("TWIN", "Twin two", 0);
  add_customer("GONE", "Gone", 0);
  add_customer("GONE", "Gone too", 0);
  exec("UPDATE customers SET deleted_at = '2026-01-01' WHERE name = 'Gone too'");  // a deleted twin does not count
  add_customer("FULL", "Full", std::numeric_limits<std::int64_t>::max() - 5);
  const auto sale = add_sale(1000);

  EXPECT_EQ(apply(sale, "   ", 1000), "ERR: Invalid parameter name: CUSTOMER_ID_REQUIRED");
  EXPECT_EQ(apply(sale, "C-404", 1000), "ERR: Invalid parameter name: CUSTOMER_NOT_FOUND");
  EXPECT_EQ(apply(sale, "TWIN", 1000), "ERR: Invalid parameter name: CUSTOMER_ID_NOT_UNIQUE");
  // A balance at the top of the range is not left to wrap around.
  EXPECT_EQ(apply(sale, "FULL", 1000), "ERR: Invalid parameter name: LOYALTY_BALANCE_OVERFLOW");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_sale_effects"), 0);
  EXPECT_EQ(scalar_int("SELECT SUM(total_orders) FROM customers"), 0);
  EXPECT_EQ(apply(sale, "GONE", 1000), "10");
}

TEST_F(SaleEffects, ASaleRungUpWithItsCustomerEarnsInsideTheSale) {
  add_customer("C-1", "Amina", 0);
  exec("INSERT INTO products (barcode, name, price, price_cents, stock_quantity) VALUES ('T', 'Tea', 12.5, 1250, 10)");
  checkout::SaleItem tea;
  tea.product_id = scalar_int("SELECT id FROM products WHERE barcode = 'T'");
  tea.barcode = "T";
  tea.product_name = "Tea";
  tea.quantity = 2;
  tea.unit_price = 12.5;
  tea.subtotal = 25.0;
  checkout::SaleRequest request;
  request.device_id = "till-1";
  request.items = {tea};
  request.cashier_id = owner_.id;
  request.customer_id = " C-1 ";
  const auto sale = checkout::record_sale(*db_, request);
  ASSERT_TRUE(sale) << sale.error().message;
  EXPECT_EQ(balance("C-1"), 25);
  EXPECT_EQ(scalar_text("SELECT reference FROM loyalty_transactions WHERE sale_id = " + std::to_string(*sale)),
            "Sale #" + std::to_string(*sale));
  // Attaching the same customer afterwards answers the points of the sale and audits nothing.
  EXPECT_EQ(call_text("attach_customer_effects_to_sale",
                      R"({"saleId":)" + std::to_string(*sale) + R"(,"customerId":"C-1"})"),
            "25");
  EXPECT_EQ(balance("C-1"), 25);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'sale.customer_effects_attached'"), 0);
}

TEST_F(SaleEffects, AttachGivesTheSaleItsCustomerOnceWithEventAndAudit) {
  add_customer("C-1", "Amina", 600);
  add_customer("C-2", "Bilal", 0);
  const auto sale = add_sale(1000);
  const auto body = [&](const std::string& customer) {
    return R"({"saleId":)" + std::to_string(sale) + R"(,"customerId":")" + customer + R"("})";
  };

  EXPECT_EQ(call_text("attach_customer_effects_to_sale", body(" C-1 ")), "12");
  EXPECT_EQ(scalar_text("SELECT customer_id FROM sales WHERE id = " + std::to_string(sale)), "C-1");
  EXPECT_EQ(balance("C-1"), 612);
  EXPECT_EQ(scalar_text("SELECT details || '|' || entity_type || '|' || entity_id || '|' || new_value FROM audit_log "
                        "WHERE action = 'sale.customer_effects_attached'"),
            "Attached sale #" + std::to_string(sale) + R"( to customer|sale|)" + std::to_string(sale) +
                R"(|{"customer_id":"C-1","loyalty_points_awarded":12})");
  EXPECT_EQ(scalar_text("SELECT summary || '|' || payload_json || '|' || actor_name FROM rewind_business_events WHERE "
                        "event_type = 'sale.customer_attached'"),
            "Customer attached to sale #" + std::to_string(sale) + R"(|{"customer_id":"C-1","loyalty_points_awarded":12,"sale_id":)" +
                std::to_string(sale) + "}|Owner");

  // Repeating answers the same points and adds nothing.
  EXPECT_EQ(call_text("attach_customer_effects_to_sale", body("C-1")), "12");
  EXPECT_EQ(balance("C-1"), 612);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'sale.customer_effects_attached'"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM rewind_business_events WHERE event_type = 'sale.customer_attached'"), 1);

  EXPECT_EQ(call_text("attach_customer_effects_to_sale", body("C-2")),
            "ERR: Invalid parameter name: SALE_ALREADY_ATTACHED_TO_DIFFERENT_CUSTOMER");
  EXPECT_EQ(balance("C-2"), 0);
}

TEST_F(SaleEffects, AttachLinksTheSaleEventToTheEarnedPoints) {
  add_customer("C-1", "Amina", 0);
  const auto sale = add_sale(3000, "'   '");  // blank customer counts as none
  exec("INSERT INTO rewind_business_events (event_id, event_type, source_table, source_id, occurred_at, actor_name, "
       "eligibility, summary, payload_json, state_hash) VALUES ('ev-sale', 'sale.completed', 'sales', '" +
       std::to_string(sale) + "', '2026-03-01', 'Cashier', 'inspect_only', 'Sale', '{}', 'x')");

  EXPECT_EQ(call_text("attach_customer_effects_to_sale",
                      R"({"saleId":)" + std::to_string(sale) + R"(,"customerId":"C-1"})"),
            "30");
  EXPECT_EQ(scalar_text("SELECT group_concat(relationship || '>' || entity_id, ',') FROM (SELECT * FROM "
                        "rewind_event_links WHERE from_event_id = 'ev-sale' ORDER BY relationship)"),
            "customer_attached_to_sale>C-1,loyalty_earned_from_sale>C-1");
  EXPECT_EQ(scalar_text("SELECT summary || '|' || e.role || '|' || e.quantity FROM rewind_business_events b JOIN "
                        "rewind_event_entities e USING (event_id) WHERE b.event_type = 'loyalty.earned'"),
            "30 loyalty points earned|loyalty_member|30");
  // A second attach records no second event or link.
  EXPECT_EQ(call_text("attach_customer_effects_to_sale",
                      R"({"saleId":)" + std::to_string(sale) + R"(,"customerId":"C-1"})"),
            "30");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM rewind_event_links"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM rewind_business_events"), 3);
}

TEST_F(SaleEffects, AttachRefusalsChangeNothing) {
  add_customer("C-1", "Amina", 0);
  add_customer("GONE", "Gone", 0);
  exec("UPDATE customers SET deleted_at = '2026-01-01' WHERE customer_id = 'GONE'");
  const auto free_sale = add_sale(1000);
  const auto taken_sale = add_sale(1000, "'C-9'");
  struct Case {
    std::string body;
    std::string answer;
  };
  const Case cases[] = {
      {R"({"saleId":0,"customerId":"C-1"})", "ERR: Invalid parameter name: SALE_AND_CUSTOMER_REQUIRED"},
      {R"({"saleId":1,"customerId":"  "})", "ERR: Invalid parameter name: SALE_AND_CUSTOMER_REQUIRED"},
      {R"({"saleId":999,"customerId":"C-1"})", "ERR: Invalid parameter name: SALE_NOT_FOUND"},
      {R"({"saleId":)" + std::to_string(taken_sale) + R"(,"customerId":"C-1"})",
       "ERR: Invalid parameter name: SALE_ALREADY_ATTACHED_TO_DIFFERENT_CUSTOMER"},
      {R"({"saleId":)" + std::to_string(free_sale) + R"(,"customerId":"GONE"})",
       "ERR: Invalid parameter name: CUSTOMER_NOT_FOUND"},
      {R"({"saleId":"1","customerId":"C-1"})", "ERR: invalid args `saleId` for command `attach_customer_effects_to_sale`"},
  };
  for (const auto& c : cases) {
    const auto answer = call_text("attach_customer_effects_to_sale", c.body);
    EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << c.body;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE customer_id IS NULL"), 1);  // rolled back
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_sale_effects"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'sale.customer_effects_attached'"), 0);

  const auto user = sign_in("Clerk", "cashier");
  set_override(user.id, "checkout", false);
  EXPECT_EQ(call_text("attach_customer_effects_to_sale",
                      R"({"saleId":)" + std::to_string(free_sale) + R"(,"customerId":"C-1"})"),
            "ERR: Permission denied: checkout");
}

}  // namespace
}  // namespace pos::test
