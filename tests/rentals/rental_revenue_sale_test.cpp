// The sale that books rental income: the tax switch, the shift it lands on,
// and a refusal that leaves nothing behind.
#include <vector>

#include "rentals_test_support.hpp"

namespace pos::test {
namespace {

class RentalRevenueSaleTest : public RentalsTest {
 protected:
  std::string sale(std::int64_t cents, const std::string& method, bool in_shift, const std::string& label = " Gala suit ") {
    return call_text("create_rental_revenue_sale",
                     R"({"rentalId":77,"label":")" + label + R"(","amountCents":)" + std::to_string(cents) +
                         R"(,"paymentMethod":")" + method + R"(","countInShift":)" + (in_shift ? "true" : "false") + "}");
  }
  void open_shift(const std::string& shift_id, const std::string& opened_at) {
    exec("INSERT INTO register_shifts (shift_id, opened_at, opening_balance, opened_by, status) VALUES ('" + shift_id +
         "', '" + opened_at + "', 0, 'boss', 'open')");
  }
  std::int64_t shift_cents(const std::string& shift_id, const std::string& column) {
    return scalar_int("SELECT " + column + " FROM register_shifts WHERE shift_id = '" + shift_id + "'");
  }
};

TEST_F(RentalRevenueSaleTest, TheTaxSwitchDecidesWhetherTheSaleIsBooked) {
  struct Case {
    const char* flag;    // nullptr: no setting
    const char* config;  // nullptr: no setting
    std::string answer;  // "sale" for a booked sale
  };
  const std::string taxed = "ERR: Invalid parameter name: Tax-enabled rental revenue must be recorded through a "
                            "tax-authoritative checkout";
  const std::vector<Case> cases = {
      {"TRUE", R"({"enabled":true})", taxed},
      {"1", R"({"enabled":true} )", taxed},
      {"True", R"({"enabled":false})", "sale"},
      {"true", nullptr, "sale"},
      {"true", R"({"enabled":true} x)", "ERR: Invalid parameter name: Stored rental tax configuration is malformed"},
      {"true", R"({"rates":[]})", "ERR: Invalid parameter name: Stored rental tax configuration is malformed"},
      {"yes", R"({"enabled":true})", "sale"},
      {"0", "not json", "sale"},
      {nullptr, R"({"enabled":true})", "sale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flag ? c.flag : "<none>") + " / " + (c.config ? c.config : "<none>"));
    exec("DELETE FROM settings WHERE key IN ('feature_tax_enabled', 'pos_tax_config')");
    if (c.flag) exec(std::string("INSERT INTO settings (key, value) VALUES ('feature_tax_enabled', '") + c.flag + "')");
    if (c.config) exec(std::string("INSERT INTO settings (key, value) VALUES ('pos_tax_config', '") + c.config + "')");
    const auto sales_before = scalar_int("SELECT COUNT(*) FROM sales");
    const auto answer = sale(1250, "cash", false);
    if (c.answer == "sale") {
      EXPECT_EQ(answer, std::to_string(scalar_int("SELECT MAX(id) FROM sales")));
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), sales_before + 1);
    } else {
      EXPECT_EQ(answer, c.answer);
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), sales_before);
    }
  }
}

TEST_F(RentalRevenueSaleTest, TheSaleAndItsLineCarryTheRentalAndAppearOnTheActiveShiftOnly) {
  open_shift("morning", "2026-03-01T08:00:00+01:00");
  open_shift("forgotten", "2026-02-27T08:00:00+01:00");
  const auto id = sale(1, "  ", true);
  ASSERT_EQ(id, std::to_string(scalar_int("SELECT MAX(id) FROM sales")));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE id = " + id +
                       " AND device_id = 'rental' AND total_amount = 0.01 AND total_amount_cents = 1 AND "
                       "amount_received_cents = 1 AND subtotal_cents = 1 AND items_count = 1 AND payment_method = "
                       "'cash' AND payment_status = 'paid' AND discount_type = 'none' AND tax_amount_cents = 0 AND "
                       "change_given_cents = 0"),
            1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items i JOIN products p ON p.id = i.product_id WHERE i.sale_id = " +
                       id +
                       " AND p.barcode = '__RENTAL_REVENUE__' AND i.barcode = 'RENTAL-77' AND i.product_name = "
                       "'Rental: Gala suit' AND i.quantity = 1 AND i.unit_price_cents = 1 AND i.subtotal_cents = 1 AND "
                       "i.cost_price_cents_at_sale = 0"),
            1);
  EXPECT_EQ(shift_cents("morning", "total_sales_cash_cents"), 1);
  EXPECT_EQ(shift_cents("forgotten", "total_sales_cash_cents"), 0);

  EXPECT_NE(sale(2599, "card", true, ""), "");
  EXPECT_EQ(shift_cents("morning", "total_sales_card_cents"), 2599);
  EXPECT_EQ(scalar_int("SELECT CAST(total_sales_card * 100 AS INTEGER) FROM register_shifts WHERE shift_id='morning'"),
            2599);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items WHERE product_name = 'Rental: '"), 1);
  // Methods other than exactly "cash" or "card", or no shift asked for: booked, no shift changes.
  for (const auto& [method, in_shift] : std::vector<std::pair<std::string, bool>>{
           {"Cash", true}, {"mobile", true}, {"cash", false}}) {
    EXPECT_NE(sale(500, method, in_shift).substr(0, 4), "ERR:") << method;
  }
  EXPECT_EQ(shift_cents("morning", "total_sales_cash_cents"), 1);
  EXPECT_EQ(shift_cents("morning", "total_sales_card_cents"), 2599);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE payment_method = 'Cash'"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products WHERE barcode = '__RENTAL_REVENUE__' AND stock_quantity = 0"), 1);
}

TEST_F(RentalRevenueSaleTest, ARefusalLeavesNothingBehind) {
  open_shift("morning", "2026-03-01T08:00:00+01:00");
  for (const auto cents : {0, -5}) {
    EXPECT_EQ(sale(cents, "cash", true), "ERR: Rental revenue amount must be greater than zero");
  }
  exec("INSERT INTO settings (key, value) VALUES ('feature_tax_enabled', 'true'), ('pos_tax_config', '{\"enabled\":true}')");
  EXPECT_NE(sale(900, "cash", true).find("tax-authoritative"), std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products WHERE barcode = '__RENTAL_REVENUE__'"), 0);
  EXPECT_EQ(shift_cents("morning", "total_sales_cash_cents"), 0);
  // A failure after the sale row (a line the database refuses) rolls the sale back too.
  exec("CREATE TRIGGER refuse_line BEFORE INSERT ON sale_items BEGIN SELECT RAISE(ABORT, 'line refused'); END;"
       "DELETE FROM settings WHERE key = 'feature_tax_enabled'");
  EXPECT_EQ(sale(900, "cash", true), "ERR: line refused");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(shift_cents("morning", "total_sales_cash_cents"), 0);
  EXPECT_EQ(call_text("create_rental_revenue_sale", R"({"rentalId":1,"label":"x","amountCents":5,"paymentMethod":"cash"})"),
            "ERR: invalid args `countInShift` for command `create_rental_revenue_sale`: command "
            "create_rental_revenue_sale missing required key countInShift");
}

}  // namespace
}  // namespace pos::test
