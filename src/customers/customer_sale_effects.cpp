#include "customers/customer_sale_effects.hpp"

#include <algorithm>

#include "db/db_error.hpp"
#include "db/statement.hpp"

namespace pos::customers {

Result<void> apply_customer_sale_effects(db::Connection& connection, std::int64_t sale_id, std::string_view customer_id,
                                         std::int64_t total_cents, std::optional<std::int64_t>, std::string_view) {
  const auto rows = TRY(db::query_rows(
      connection, "SELECT id FROM customers WHERE customer_id = ?1 AND (deleted_at IS NULL OR deleted_at = '')",
      {customer_id}, db::read_int64));
  if (rows.empty()) return std::unexpected(db::invalid_parameter_error("CUSTOMER_NOT_FOUND"));
  if (rows.size() > 1) return std::unexpected(db::invalid_parameter_error("CUSTOMER_ID_NOT_UNIQUE"));
  const auto row_id = rows.front();
  const auto attached = TRY(db::query_optional_row(
      connection, "SELECT customer_row_id FROM customer_sale_effects WHERE sale_id = ?1", {sale_id}, db::read_int64));
  if (attached) {
    if (*attached != row_id)
      return std::unexpected(db::invalid_parameter_error("SALE_ALREADY_ATTACHED_TO_DIFFERENT_CUSTOMER"));
    return {};
  }
  const auto cents = std::max<std::int64_t>(total_cents, 0);
  TRY(db::conn_execute(connection,
                       "INSERT INTO customer_sale_effects (sale_id, customer_row_id, customer_id, sale_total_cents, "
                       "loyalty_points_awarded, applied_at) VALUES (?1, ?2, ?3, ?4, 0, datetime('now'))",
                       {sale_id, row_id, customer_id, cents}));
  const auto changed = TRY(db::conn_execute(
      connection,
      "UPDATE customers SET total_spent_cents = COALESCE(total_spent_cents, 0) + ?1, "
      "total_spent = (COALESCE(total_spent_cents, 0) + ?1) / 100.0, total_orders = COALESCE(total_orders, 0) + 1 "
      "WHERE id = ?2",
      {cents, row_id}));
  if (changed != 1) return std::unexpected(db::invalid_parameter_error("CUSTOMER_SALE_UPDATE_CONFLICT"));
  return {};
}

}  // namespace pos::customers
