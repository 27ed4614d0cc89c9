// Settling unpaid counter orders: one sale or a whole table's bill, paid in
// cash, split or on store credit, with the tax snapshot checked when tax is
// on, under the checkout's permissions and price-change rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "customers/gift_card_code.hpp"
#include "history/remote_approvals.hpp"
#include "table_settlement_test_support.hpp"

namespace pos::test {
namespace {

constexpr const char* kTaxConfig =
    R"({"enabled":true,"default_tax_enabled":true,"jurisdiction_code":"MA","tax_id_number":"ICE1","tax_id_label":"ICE"})";
constexpr const char* kTaxRates =
    R"([{"id":"1","name":"TVA 20","rate":20,"type":"percentage","applies_to":"all","inclusive":false,"active":true}])";

// The till's snapshot for goods of `ht` cents taxed 20 % on top.
struct Snapshot {
  std::int64_t ht = 1000;
  std::int64_t taxable = 1000;
  std::int64_t tax = 200;
  std::int64_t added = 200;
  std::string line_name = "TVA 20";

  std::string json() const {
    return R"({"enabled":true,"jurisdiction_code":"MA","tax_id_number":"ICE1","tax_id_label":"ICE",)"
           R"("subtotal_before_tax_cents":)" + std::to_string(ht) + R"(,"included_tax_cents":0,"added_tax_cents":)" +
           std::to_string(added) + R"(,"fiscal_charge_cents":0,"total_tax_cents":)" + std::to_string(added) +
           R"(,"lines":[{"tax_rate_id":"1","name":")" + line_name + R"(","rate":20,"taxable_amount_cents":)" +
           std::to_string(taxable) + R"(,"tax_amount_cents":)" + std::to_string(tax) +
           R"(,"inclusive":false,"kind":"tax"}]})";
  }
};

class TableSettlement : public TableSettlementTest {
 protected:
  void SetUp() override {
    TableSettlementTest::SetUp();
    soup_ = insert_product("S", 500);
    bread_ = insert_product("B", 250);
  }

  // Table "5": 10.00 of soup on the first sale, 5.00 of bread on the second.
  void seat_table_five() {
    first_ = insert_unpaid_sale({.table_number = "5"});
    add_line(first_, soup_, 2, 500);
    second_ = insert_unpaid_sale({.table_number = "5", .timestamp = "2026-03-01 10:05:00"});
    add_line(second_, bread_, 2, 250);
  }

  void tax_on() {
    put_setting("feature_tax_enabled", "1");
    put_setting("pos_tax_config", kTaxConfig);
    put_setting("pos_tax_rates", kTaxRates);
  }

  std::string settle(std::int64_t sale_id, const std::string& extra = "") {
    return call_text("settle_unpaid_restaurant_order", R"({"saleId":)" + std::to_string(sale_id) + extra + "}");
  }

  std::string sale_row(std::int64_t sale_id) {
    return text_value(
        "SELECT payment_status || '|' || kitchen_status || '|' || payment_method || '|' || total_amount_cents || '|' "
        "|| subtotal_cents || '|' || tax_amount_cents || '|' || discount_amount_cents || '|' || tip_amount_cents || "
        "'|' || amount_received_cents || '|' || change_given_cents || '|' || discount_type || '|' || items_count || "
        "'|' || COALESCE(cashier_id, '-') FROM sales WHERE id = " + std::to_string(sale_id));
  }

  std::int64_t paid_total_cents() {
    return scalar_int("SELECT COALESCE(SUM(total_amount_cents), 0) FROM sales WHERE payment_status = 'paid'");
  }

  std::int64_t soup_ = 0;
  std::int64_t bread_ = 0;
  std::int64_t first_ = 0;
  std::int64_t second_ = 0;
};

TEST_F(TableSettlement, ATablePaidInCashLandsOnItsLowestSale) {
  const auto user = sign_in("Nadia", "cashier");
  set_override(user.id, "checkout.discount", true);
  seat_table_five();
  const auto other_table = insert_unpaid_sale({.table_number = "6"});
  add_line(other_table, soup_, 1, 500);
  const auto uid = std::to_string(user.id);

  // The sale named with a table is not the one settled: the lowest id is.
  EXPECT_EQ(settle(second_, R"(,"tableNumber":"5","paymentMethod":"Cash","amountReceived":20,"changeGiven":5,)"
                            R"("subtotal":15,"cashierId":999)"),
            std::to_string(first_));
  EXPECT_EQ(sale_row(first_), "paid|completed|cash|1500|1500|0|0|0|2000|500|none|4|" + uid);
  EXPECT_EQ(text_value("SELECT total_amount || '/' || subtotal || '/' || amount_received || '/' || change_given "
                       "FROM sales WHERE id = " + std::to_string(first_)),
            "15.0/15.0/20.0/5.0");
  // The other sale's lines moved over; it stays paid with nothing on it, so
  // the paid sales add up to what was collected.
  EXPECT_EQ(sale_row(second_), "paid|completed|Cash|0|0|0|0|0|0|0|none|0|" + uid);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items WHERE sale_id = " + std::to_string(first_)), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items WHERE sale_id = " + std::to_string(second_)), 0);
  EXPECT_EQ(paid_total_cents(), 1500);
  EXPECT_EQ(text_value("SELECT payment_status FROM sales WHERE id = " + std::to_string(other_table)), "unpaid");

  // Nothing is left open on the table, and a paid sale cannot be paid again.
  EXPECT_EQ(call_text("get_unpaid_restaurant_order", R"({"tableNumber":"5"})"), "null");
  EXPECT_EQ(settle(first_, R"(,"tableNumber":"5")"), "ERR: Query returned no rows");
  EXPECT_EQ(settle(first_), "ERR: Query returned no rows");
  EXPECT_EQ(sale_row(first_), "paid|completed|cash|1500|1500|0|0|0|2000|500|none|4|" + uid);

  // One sale alone, at the amount the till showed.
  EXPECT_EQ(settle(other_table, R"(,"paymentMethod":"card","subtotal":5,"tipAmount":0.5,"discountAmount":1,)"
                                R"("discountType":"fixed")"),
            std::to_string(other_table));
  EXPECT_EQ(sale_row(other_table), "paid|completed|card|450|500|0|100|50|450|0|fixed|1|" + uid);
}

TEST_F(TableSettlement, SplitTendersTaxSnapshotAndJobsGoWithTheSettlementSale) {
  const auto user = sign_in("Nadia", "cashier");
  tax_on();
  seat_table_five();
  const Snapshot table_tax{.ht = 1500, .taxable = 1500, .tax = 300, .added = 300};
  const auto answer = settle(
      first_, R"(,"tableNumber":"5","taxAmount":3,"taxSnapshot":)" + table_tax.json() +
                  R"(,"splitPayments":[{"method":"card","amount":10,"amountReceived":10,"changeGiven":0},)"
                  R"({"method":"cash","amount":8,"amountReceived":10,"changeGiven":2}],)"
                  R"("postCommitJobs":[{"kind":"recipe_deduction","payload":"{}"},{"kind":"  ","payload":"x"}])");
  ASSERT_EQ(answer, std::to_string(first_));
  EXPECT_EQ(sale_row(first_), "paid|completed|split|1800|1500|300|0|0|2000|200|none|4|" + std::to_string(user.id));
  EXPECT_EQ(text_value("SELECT payment_method FROM sales WHERE id = " + std::to_string(second_)), "cash");
  EXPECT_EQ(text_value("SELECT group_concat(sale_id || ':' || method || ':' || amount_cents || ':' || "
                       "amount_received_cents || ':' || change_given_cents, ' ') FROM sale_payment_splits"),
            std::to_string(first_) + ":card:1000:1000:0 " + std::to_string(first_) + ":cash:800:1000:200");
  EXPECT_EQ(text_value("SELECT sale_id || ':' || added_tax_cents || ':' || total_tax_cents FROM sale_tax_summaries"),
            std::to_string(first_) + ":300:300");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_tax_lines WHERE sale_id = " + std::to_string(first_)), 1);
  EXPECT_EQ(text_value("SELECT group_concat(sale_id || ':' || kind) FROM sale_post_commit_jobs"),
            std::to_string(first_) + ":recipe_deduction");
  EXPECT_EQ(paid_total_cents(), 1800);
}

TEST_F(TableSettlement, TaxSnapshotMustReconcileWithTheConfigurationAndTheLines) {
  sign_in("Nadia", "cashier");
  seat_table_five();
  struct Case {
    std::string what;
    std::function<void()> arrange;
    std::optional<Snapshot> snapshot;  // none: no snapshot is sent
    std::string tax_amount;
    std::string extra;
    std::string expected;
  };
  const auto keep = [] {};
  const std::vector<Case> cases{
      {"tax off refuses a snapshot", [&] { put_setting("feature_tax_enabled", "0"); }, Snapshot{}, "2", "",
       "Tax cannot be applied while the tax feature or tax engine is disabled"},
      {"tax off refuses a tax amount", [&] { put_setting("feature_tax_enabled", "0"); }, std::nullopt, "0.01", "",
       "Tax cannot be applied while the tax feature or tax engine is disabled"},
      {"a configuration that is not JSON", [&] { put_setting("pos_tax_config", "{oops"); }, Snapshot{}, "2", "",
       "Stored restaurant tax configuration is malformed"},
      {"no jurisdiction", [&] { put_setting("pos_tax_config", R"({"enabled":true,"tax_id_label":"ICE"})"); },
       Snapshot{}, "2", "", "Enabled restaurant tax configuration is incomplete or invalid"},
      {"no snapshot", keep, std::nullopt, "2", "", "An immutable tax snapshot is required while tax is enabled"},
      {"no rates", [&] { put_setting("pos_tax_rates", std::nullopt); }, Snapshot{}, "2", "",
       "Tax is enabled but no tax-rate configuration exists"},
      {"no rate in force",
       [&] {
         put_setting("pos_tax_rates", R"([{"id":"1","name":"TVA 20","rate":20,"type":"percentage",)"
                                      R"("applies_to":"all","inclusive":false,"active":false}])");
       },
       Snapshot{}, "2", "", "Tax is enabled but its restaurant tax-rate schedule is missing or invalid"},
      {"a product names an unknown rule", [&] { exec("UPDATE products SET tax_rate_id = 9 WHERE barcode = 'S'"); },
       Snapshot{}, "2", "", "A restaurant product references a missing, inactive, or out-of-date tax rule"},
      {"no rule covers the lines",
       [&] {
         put_setting("pos_tax_config", R"({"enabled":true,"jurisdiction_code":"MA","tax_id_number":"ICE1",)"
                                       R"("tax_id_label":"ICE"})");
       },
       Snapshot{}, "2", "", "Every restaurant product requires an applicable tax rule or explicit 0% exemption"},
      {"tax amount differs from the snapshot", keep, Snapshot{}, "2.5", "",
       "Restaurant tax snapshot does not reconcile with checkout totals"},
      {"lines do not add up", keep, Snapshot{.tax = 150}, "2", "",
       "Restaurant tax lines do not reconcile with their summary"},
      {"a blank line name", keep, Snapshot{.line_name = " "}, "2", "",
       "Restaurant tax snapshot contains an invalid line"},
      {"a rate applied wrongly", keep, Snapshot{.tax = 199, .added = 199}, "1.99", "",
       "Restaurant tax snapshot does not match configured rate 'TVA 20'"},
      {"a base that is not the goods", keep, Snapshot{.ht = 1000, .taxable = 900, .tax = 180, .added = 180}, "1.8",
       "", "Restaurant exclusive tax base does not match the authoritative invoice for 'TVA 20'"},
      {"goods two cents off the order", keep, Snapshot{.ht = 1002, .taxable = 1002, .tax = 200, .added = 200}, "2",
       "", "Restaurant tax HT plus included tax does not match the discounted order subtotal"},
      {"a fiscal charge left out",
       [&] {
         put_setting("pos_tax_config", R"({"enabled":true,"default_tax_enabled":true,"jurisdiction_code":"MA",)"
                                       R"("tax_id_number":"ICE1","tax_id_label":"ICE","fiscal_charge_enabled":true,)"
                                       R"("fiscal_charge_name":"Timbre","fiscal_charge_rate":1,)"
                                       R"("fiscal_charge_type":"fixed","fiscal_charge_payment_methods":["cash"]})");
       },
       Snapshot{}, "2", R"(,"paymentMethod":"cash")",
       "Required restaurant fiscal charge is missing or does not match its configured calculation"},
  };
  for (const auto& c : cases) {
    tax_on();
    exec("UPDATE products SET tax_rate_id = NULL");
    c.arrange();
    std::string extra = R"(,"taxAmount":)" + c.tax_amount + c.extra;
    if (c.snapshot) extra += R"(,"taxSnapshot":)" + c.snapshot->json();
    EXPECT_EQ(settle(first_, extra), "ERR: " + c.expected) << c.what;
  }
  EXPECT_EQ(paid_total_cents(), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_tax_summaries"), 0);

  // One cent between the goods and the order is rounding, and passes.
  tax_on();
  exec("UPDATE products SET tax_rate_id = NULL");
  const Snapshot cent_off{.ht = 1001, .taxable = 1001, .tax = 200, .added = 200};
  EXPECT_EQ(settle(first_, R"(,"taxAmount":2,"taxSnapshot":)" + cent_off.json()), std::to_string(first_));
  // With the switch off, a broken configuration is ignored and a tax below a
  // cent is no tax.
  put_setting("feature_tax_enabled", "0");
  put_setting("pos_tax_config", "{oops");
  EXPECT_EQ(settle(second_, R"(,"taxAmount":0.004)"), std::to_string(second_));
}

TEST_F(TableSettlement, AmountsAndTendersAreCheckedAndAFailureWritesNothing) {
  set_override(sign_in("Nadia", "cashier").id, "checkout.discount", true);
  seat_table_five();
  exec("INSERT INTO customer_credits (id, customer_id, customer_name, credit_limit, credit_limit_cents, "
       "current_balance, current_balance_cents, status) VALUES (1, 'C-1', 'Rayan', 20, 2000, 0, 0, 'active')");
  const auto table = std::string(R"(,"tableNumber":"5")");
  struct Case {
    std::string extra;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{
           {R"(,"subtotal":9.99)",
            "Restaurant order changed before payment could be settled. Reload the order and confirm payment again."},
           {table + R"(,"subtotal":15.01)",
            "Table order changed before payment could be settled. Reload the table and confirm payment again."},
           {R"(,"discountAmount":10.01)", "Discount cannot exceed restaurant subtotal"},
           {table + R"(,"discountAmount":15.01)", "Discount cannot exceed restaurant subtotal"},
           {R"(,"tipAmount":-1)", "Invalid parameter name: tip amount cannot be negative"},
           {R"(,"amountReceived":9.99)", "Invalid parameter name: Cash payment has insufficient received amount"},
           {R"(,"paymentMethod":"bitcoin")", "Invalid parameter name: Unsupported payment method 'bitcoin'"},
           {R"(,"splitPayments":[{"method":"card","amount":9,"amountReceived":9,"changeGiven":0}])",
            "Invalid parameter name: Split payments total 9.00 does not match sale total 10.00"},
           {R"(,"appliedGiftCardId":1,"appliedGiftCardHash":"h","appliedGiftCardAmount":10.01)",
            "Invalid parameter name: Applied gift card and trade-in cannot exceed customer tender due"},
           {R"(,"paymentMethod":"gift_card")", "Invalid parameter name: Gift card payment requires a verified gift card"},
           {table + R"(,"paymentMethod":"credit","creditCustomerId":"C-1","tipAmount":5.01)",
            "Invalid parameter name: Exceeds credit limit (20.00)"},
       })
    EXPECT_EQ(settle(first_, c.extra), "ERR: " + c.expected) << c.extra;
  EXPECT_EQ(paid_total_cents(), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items WHERE sale_id = " + std::to_string(second_)), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM credit_transactions"), 0);

  // A discount of the whole order passes; the table's rest goes on credit.
  EXPECT_EQ(settle(first_, R"(,"discountAmount":10,"amountReceived":0)"), std::to_string(first_));
  EXPECT_EQ(sale_row(first_).substr(0, 33), "paid|completed|cash|0|1000|0|1000");
  EXPECT_EQ(settle(second_, table + R"(,"paymentMethod":"credit","creditCustomerId":"C-1")"), std::to_string(second_));
  EXPECT_EQ(scalar_int("SELECT current_balance_cents FROM customer_credits WHERE id = 1"), 500);
  EXPECT_EQ(paid_total_cents(), 500);
}

TEST_F(TableSettlement, AGiftCardPaysOnlyWithItsCodeAndPin) {
  // The card's code is checked under the shop's data key.
  services_.data_dir = dir_.path();
  commands::CommandTable commands;
  restaurant::register_restaurant_commands(commands);
  start(std::move(commands));
  sign_in("Nadia", "cashier");
  seat_table_five();
  const std::string code = "GIFT-2026-0001";
  {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO gift_cards (id, code, code_hash, pin_hash, initial_value, current_balance, current_balance_cents) "
        "VALUES (1, 'masked', ?1, ?2, 50, 50, 5000)",
        {customers::gift_card_code_hash(dir_.path(), code).value(), customers::gift_card_pin_hash("4321").value()});
    ASSERT_TRUE(done) << done.error().message;
  }
  const auto pay = [&](const std::string& typed, const std::string& pin) {
    return settle(first_, R"(,"tableNumber":"5","appliedGiftCardId":1,"appliedGiftCardAmount":5,)"
                          R"("appliedGiftCardHash":")" + typed + R"(","appliedGiftCardPin":")" + pin +
                              R"(","paymentMethod":"card")");
  };
  EXPECT_EQ(pay(code, ""), "ERR: Invalid parameter name: Gift card PIN is required");
  EXPECT_EQ(pay(code, "1111"), "ERR: Invalid parameter name: Gift card verification failed");
  EXPECT_EQ(pay("GIFT-2026-0002", "4321"), "ERR: Invalid parameter name: Gift card verification failed");
  EXPECT_EQ(paid_total_cents(), 0);
  EXPECT_EQ(scalar_int("SELECT current_balance_cents FROM gift_cards"), 5000);

  // The card takes 5.00 and the card terminal the other 10.00.
  EXPECT_EQ(pay(" " + code + " ", "4321"), std::to_string(first_));
  EXPECT_EQ(scalar_int("SELECT current_balance_cents FROM gift_cards"), 4500);
  EXPECT_EQ(text_value("SELECT total_amount_cents || '/' || amount_received_cents FROM sales WHERE id = " +
                       std::to_string(first_)),
            "1500/1000");
  EXPECT_EQ(text_value("SELECT reference FROM gift_card_transactions"), "Sale #" + std::to_string(first_));
}

TEST_F(TableSettlement, GuardsAndPriceChangesAcrossTheWholeTable) {
  seat_table_five();
  EXPECT_EQ(settle(first_), "ERR: Authentication required");
  sign_in("Karim", "technician");
  EXPECT_EQ(settle(first_), "ERR: Permission denied: checkout");

  sign_in("Omar", "waiter");
  for (const auto& [extra, key] : std::vector<std::pair<std::string, std::string>>{
           {R"(,"paymentMethod":"Store Credit")", "checkout.credit_payment"},
           {R"(,"appliedGiftCardAmount":1)", "checkout.gift_card_payment"},
           {R"(,"splitPayments":[{"method":"card","amount":5,"amountReceived":5,"changeGiven":0},)"
            R"({"method":"gift_card","amount":5,"amountReceived":5,"changeGiven":0}])",
            "checkout.gift_card_payment"},
       })
    EXPECT_EQ(settle(first_, extra), "ERR: Permission denied: " + key) << extra;
  EXPECT_EQ(denied_rows(), 4);

  // The cut price is on the table's second sale: settling the table through
  // the first still needs the grant.
  const auto user = sign_in("Nadia", "cashier");
  exec("UPDATE sale_items SET unit_price = 2.0, unit_price_cents = 200, subtotal = 4.0, subtotal_cents = 400 "
       "WHERE sale_id = " + std::to_string(second_));
  const std::string denied =
      "ERR: Permission denied: enable the required Checkout price/discount permission or Telegram approvals for this "
      "employee.";
  EXPECT_EQ(settle(first_, R"(,"tableNumber":"5")"), denied);
  EXPECT_EQ(settle(first_, R"(,"discountAmount":1)"), denied);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'permission.denied' AND details LIKE "
                       "'%checkout.price_override OR checkout.discount%'"),
            2);
  EXPECT_EQ(settle(first_), std::to_string(first_));  // the first sale alone is at catalogue prices

  set_override(user.id, "remote_approvals.request", true);
  set_override(user.id, "remote_approvals.price_changes", true);
  const auto table = std::string(R"(,"tableNumber":"5","approvalRequestId":"ap-1")");
  EXPECT_EQ(settle(second_, R"(,"tableNumber":"5")"), "ERR: REMOTE_APPROVAL_REQUIRED");
  EXPECT_EQ(settle(second_, table), "ERR: REMOTE_APPROVAL_INVALID");
  const auto context = "restaurant:" + std::to_string(second_);
  exec("INSERT INTO remote_approval_requests (id, request_type, requester_user_id, requester_name, amount_cents, "
       "gross_cents, context_id, payload_hash, status, created_at, expires_at, updated_at) VALUES ('ap-1', "
       "'large_discount', " + std::to_string(user.id) + ", 'Nadia', 100, 500, '" + context + "', '" +
       history::approval_payload_hash("large_discount", 100, 500, context) +
       "', 'approved', '2026-03-01T09:00:00Z', '2026-03-01T11:00:00Z', '2026-03-01T09:00:00Z')");
  // A settlement that fails puts the approval back for the next attempt.
  EXPECT_EQ(settle(second_, table + R"(,"subtotal":5)"),
            "ERR: Table order changed before payment could be settled. Reload the table and confirm payment again.");
  EXPECT_EQ(text_value("SELECT status FROM remote_approval_requests WHERE id = 'ap-1'"), "approved");
  EXPECT_EQ(settle(second_, table), std::to_string(second_));
  EXPECT_EQ(text_value("SELECT status FROM remote_approval_requests WHERE id = 'ap-1'"), "consumed");
  EXPECT_EQ(sale_row(second_), "paid|completed|cash|400|400|0|0|0|400|0|none|2|" + std::to_string(user.id));
}

TEST_F(TableSettlement, AFailedCommitRollsEverythingBack) {
  sign_in("Nadia", "cashier");
  seat_table_five();
  // A deferred reference that only COMMIT checks, broken by settling.
  exec("CREATE TABLE settle_guard_parent (id INTEGER PRIMARY KEY);"
       "CREATE TABLE settle_guard (parent_id INTEGER REFERENCES settle_guard_parent(id) DEFERRABLE INITIALLY DEFERRED);"
       "CREATE TRIGGER settle_guard_on_paid AFTER UPDATE OF payment_status ON sales "
       "BEGIN INSERT INTO settle_guard (parent_id) VALUES (42); END;");
  EXPECT_EQ(settle(first_, R"(,"tableNumber":"5","paymentMethod":"card")"), "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE payment_status = 'unpaid'"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items WHERE sale_id = " + std::to_string(second_)), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM settle_guard"), 0);

  exec("DROP TRIGGER settle_guard_on_paid");
  EXPECT_EQ(settle(first_, R"(,"tableNumber":"5","paymentMethod":"card")"), std::to_string(first_));
  EXPECT_EQ(paid_total_cents(), 1500);
}

}  // namespace
}  // namespace pos::test
