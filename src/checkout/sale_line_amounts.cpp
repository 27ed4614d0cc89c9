// The amounts of a sale's lines and the subtotal they add up to, bottle
// deposits included. Runs inside the sale's transaction and writes nothing.
#include <cmath>
#include <fmt/format.h>

#include "checkout/tender_stages.hpp"
#include "checkout/tender_text.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::checkout {
namespace {

Result<void> check_amount(double value, std::string_view what, std::string_view product) {
  if (!std::isfinite(value)) return refuse(fmt::format("{} for '{}' must be finite", what, product));
  if (value < 0.0) return refuse(fmt::format("{} for '{}' cannot be negative", what, product));
  return {};
}

// More than one cent apart; a difference too large for 64 bits certainly is.
bool differ_by_more_than_a_cent(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) return true;
  return difference > 1 || difference < -1;
}

}  // namespace

Result<std::int64_t> check_sale_line_amounts(db::Connection& connection, const std::vector<SaleItem>& lines) {
  auto deposit_of = TRY(db::conn_prepare(connection, "SELECT COALESCE(bottle_deposit, 0.0) FROM products WHERE id = ?1"));
  std::int64_t total = 0;
  for (const auto& line : lines) {
    const auto& name = line.product_name;
    TRY(check_amount(line.subtotal, "Line subtotal", name));
    TRY(check_amount(line.unit_price, "Unit price", name));
    const auto line_cents = db::amount_to_cents(line.subtotal);
    const auto expected_cents = db::amount_to_cents(line.unit_price * static_cast<double>(line.quantity));
    if (differ_by_more_than_a_cent(line_cents, expected_cents))
      return refuse(fmt::format("Line subtotal mismatch for '{}'", name));

    const db::Param product_id(line.product_id);
    auto deposit = db::query_row(deposit_of, {&product_id, 1}, [](const db::Row& row) { return row.get_double(0); });
    if (!deposit) return refuse(fmt::format("Product '{}' not found in inventory", name));
    if (!std::isfinite(*deposit) || *deposit < 0.0)
      return refuse(fmt::format("Invalid bottle deposit for product '{}'", name));
    std::int64_t deposit_total = 0;
    if (__builtin_mul_overflow(db::amount_to_cents(*deposit), static_cast<std::int64_t>(line.quantity), &deposit_total))
      return refuse("Bottle deposit total overflow");
    if (__builtin_add_overflow(total, line_cents, &total) || __builtin_add_overflow(total, deposit_total, &total))
      return refuse("Sale subtotal overflow");
  }
  return total;
}

}  // namespace pos::checkout
