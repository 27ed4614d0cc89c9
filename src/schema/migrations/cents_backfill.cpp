#include "schema/migrations/cents_backfill.hpp"

#include <array>
#include <string>

#include <fmt/format.h>

#include "db/statement.hpp"

namespace pos::db {
namespace {

using enum CentsColumn::Unset;

constexpr std::array kCentsColumns = {
    CentsColumn{"products", "price_cents", "price", Zero},
    CentsColumn{"products", "cost_price_cents", "cost_price", Null},
    CentsColumn{"customer_credits", "credit_limit_cents", "credit_limit", Zero},
    CentsColumn{"customer_credits", "current_balance_cents", "current_balance", Zero},
    CentsColumn{"credit_transactions", "amount_cents", "amount", Zero},
    CentsColumn{"gift_cards", "initial_value_cents", "initial_value", Zero},
    CentsColumn{"gift_cards", "current_balance_cents", "current_balance", Zero},
    CentsColumn{"gift_card_transactions", "amount_cents", "amount", Zero},
    CentsColumn{"gift_card_transactions", "balance_after_cents", "balance_after", Zero},
    CentsColumn{"customers", "total_spent_cents", "total_spent", Zero},
    CentsColumn{"register_shifts", "opening_balance_cents", "opening_balance", Zero},
    CentsColumn{"register_shifts", "closing_balance_cents", "closing_balance", Null},
    CentsColumn{"register_shifts", "expected_balance_cents", "expected_balance", Null},
    CentsColumn{"register_shifts", "difference_cents", "difference", Null},
    CentsColumn{"register_shifts", "total_sales_cash_cents", "total_sales_cash", Zero},
    CentsColumn{"register_shifts", "total_sales_card_cents", "total_sales_card", Zero},
    CentsColumn{"register_shifts", "total_refunds_cents", "total_refunds", Zero},
    CentsColumn{"cash_movements", "amount_cents", "amount", Zero},
    CentsColumn{"sales", "total_amount_cents", "total_amount", Zero},
    CentsColumn{"sales", "discount_amount_cents", "discount_amount", Zero},
    CentsColumn{"sales", "tax_amount_cents", "tax_amount", Zero},
    CentsColumn{"sales", "amount_received_cents", "amount_received", Null},
    CentsColumn{"sales", "change_given_cents", "change_given", Zero},
    CentsColumn{"sales", "subtotal_cents", "subtotal", Null},
    CentsColumn{"sales", "tip_amount_cents", "tip_amount", Zero},
    CentsColumn{"sale_items", "unit_price_cents", "unit_price", Zero},
    CentsColumn{"sale_items", "subtotal_cents", "subtotal", Zero},
    CentsColumn{"returns", "refund_amount_cents", "refund_amount", Null},
    CentsColumn{"deleted_sales_history", "total_amount_cents", "total_amount", Zero},
    CentsColumn{"expenses", "amount_cents", "amount", Zero},
    CentsColumn{"inventory_adjustments", "cost_impact_cents", "cost_impact", Zero},
    CentsColumn{"phone_registrations", "purchase_price_cents", "purchase_price", Null},
};

std::string backfill_sql() {
  std::string sql;
  for (const CentsColumn& c : kCentsColumns) {
    const std::string unset = c.unset == Zero ? fmt::format("{} != 0 AND {} = 0", c.amount_column, c.cents_column)
                                              : fmt::format("{} IS NOT NULL AND {} IS NULL", c.amount_column,
                                                            c.cents_column);
    sql += fmt::format("UPDATE {} SET {} = CAST(ROUND({} * 100) AS INTEGER) WHERE {};\n", c.table, c.cents_column,
                       c.amount_column, unset);
  }
  return sql;
}

}  // namespace

std::span<const CentsColumn> cents_backfill_columns() { return kCentsColumns; }

Result<void> backfill_cents_columns(Connection& connection) {
  static const std::string sql = backfill_sql();
  return conn_execute_batch(connection, sql);
}

PlainStep cents_backfill_step() {
  return PlainStep{.name = "cents backfill", .runs_below = 3, .needs_version = 3, .body = backfill_cents_columns};
}

}  // namespace pos::db
