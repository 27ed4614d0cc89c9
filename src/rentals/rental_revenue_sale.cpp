#include "rentals/rental_revenue_sale.hpp"

#include "checkout/sale_store.hpp"
#include "checkout/tax_config.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/settings.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "register/shift_store.hpp"

namespace pos::rentals {
namespace {

constexpr std::string_view kRevenueBarcode = "__RENTAL_REVENUE__";

Result<void> refuse_while_taxed(db::Connection& c) {
  if (!checkout::tax_feature_flag_on(TRY(db::read_setting_on(c, "feature_tax_enabled")))) return {};
  const auto stored = TRY(db::read_setting_on(c, "pos_tax_config"));
  if (!stored) return {};
  const auto config = checkout::parse_checkout_tax_config(*stored);
  if (!config) return std::unexpected(db::invalid_parameter_error("Stored rental tax configuration is malformed"));
  if (config->enabled) {
    return std::unexpected(
        db::invalid_parameter_error("Tax-enabled rental revenue must be recorded through a tax-authoritative checkout"));
  }
  return {};
}

Result<std::int64_t> revenue_product_id(db::Connection& c) {
  TRY(db::conn_execute(c,
                       "INSERT OR IGNORE INTO products (barcode, name, price, price_cents, stock_quantity, category, "
                       "min_stock) VALUES (?1, 'Rental revenue', 0, 0, 0, 'Rentals', 0)",
                       {kRevenueBarcode}));
  return db::query_row(c, "SELECT id FROM products WHERE barcode = ?1", {kRevenueBarcode}, db::read_int64);
}

// The amount lands on the active shift only (the open one opened last): a
// second shift left open by mistake must not count the same money twice.
Result<void> add_to_active_shift(db::Connection& c, std::string_view method, std::int64_t cents) {
  const bool cash = method == "cash";
  if (!cash && method != "card") return {};
  const auto shift = TRY(register_shifts::get_active_register_shift_on(c));
  if (!shift) return {};
  const auto amount = register_shifts::shift_amount(db::cents_to_amount(cents));
  TRY(db::conn_execute(c,
                       cash ? "UPDATE register_shifts SET total_sales_cash = ROUND(total_sales_cash + ?1, 2), "
                              "total_sales_cash_cents = total_sales_cash_cents + ?2 WHERE id = ?3"
                            : "UPDATE register_shifts SET total_sales_card = ROUND(total_sales_card + ?1, 2), "
                              "total_sales_card_cents = total_sales_card_cents + ?2 WHERE id = ?3",
                       {amount.rounded, amount.cents, shift->id}));
  return {};
}

}  // namespace

Result<std::int64_t> db_create_rental_revenue_sale(db::Database& db, const RentalRevenue& revenue) {
  if (revenue.amount_cents < 1) return db::sql_invalid_input_error_copy("Rental revenue amount must be greater than zero");
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(refuse_while_taxed(*guard));
  const auto product_id = TRY(revenue_product_id(*guard));
  const std::int64_t cents = revenue.amount_cents;
  const double amount = static_cast<double>(cents) / 100.0;
  std::string method(db::trim_unicode(revenue.payment_method));
  if (method.empty()) method = "cash";

  checkout::SaleRequest request;
  request.device_id = "rental";
  request.payment_method = method;
  const checkout::SaleFigures figures{.total_cents = cents, .items_count = 1, .subtotal_cents = cents};
  const checkout::SettledPayment payment{.method = method, .amount_received = amount, .amount_received_cents = cents};
  const auto sale_id = TRY(checkout::insert_sale_row(*guard, request, figures, payment));

  checkout::SaleItem line;
  line.product_id = product_id;
  line.barcode = "RENTAL-" + std::to_string(revenue.rental_id);
  line.product_name = "Rental: " + std::string(db::trim_unicode(revenue.label));
  line.quantity = 1;
  line.unit_price = amount;
  line.subtotal = amount;
  TRY(checkout::insert_sale_line(*guard, sale_id, line));

  if (revenue.count_in_shift) TRY(add_to_active_shift(*guard, method, cents));
  TRY(tx.commit());
  return sale_id;
}

}  // namespace pos::rentals
