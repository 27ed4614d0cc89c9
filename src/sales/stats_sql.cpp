#include "sales/stats_sql.hpp"

#include <fmt/format.h>

#include "db/statement.hpp"

namespace pos::sales {

std::string product_cost_cents_sql(std::string_view p) {
  return fmt::format(
      "(CASE WHEN {0}.cost_price_cents IS NOT NULL OR {0}.cost_price IS NULL THEN COALESCE({0}.cost_price_cents, 0) "
      "ELSE CAST(ROUND({0}.cost_price * 100) AS INTEGER) END)",
      p);
}

std::string sale_item_cost_cents_sql(std::string_view p) {
  return fmt::format(
      "(CASE WHEN si.cost_price_cents_at_sale IS NOT NULL THEN COALESCE(si.cost_price_cents_at_sale, 0) ELSE {} END)",
      product_cost_cents_sql(p));
}

std::string refund_cents_sql(std::string_view r) {
  return fmt::format(
      "(CASE WHEN {0}.refund_amount_cents IS NOT NULL OR {0}.refund_amount IS NULL THEN "
      "COALESCE({0}.refund_amount_cents, 0) ELSE CAST(ROUND({0}.refund_amount * 100) AS INTEGER) END)",
      r);
}

std::string return_date_sql(std::string_view r) {
  return fmt::format("COALESCE(NULLIF({0}.completed_at, ''), NULLIF({0}.updated_at, ''), NULLIF({0}.created_at, ''))",
                     r);
}

std::string returned_unit_cost_cents_sql(std::string_view r, std::string_view p) {
  return fmt::format(
      "COALESCE((SELECT MAX({2}) FROM sale_items si LEFT JOIN products p2 ON si.product_id = p2.id "
      "WHERE si.sale_id = {0}.original_sale_id AND si.barcode = {0}.product_barcode "
      "AND COALESCE(si.item_status, '') <> 'voided'), {1}, 0)",
      r, product_cost_cents_sql(p), sale_item_cost_cents_sql("p2"));
}

Result<std::int64_t> sum_completed_returns(db::Connection& connection, std::string_view start, std::string_view end) {
  const std::string refund = refund_cents_sql("r");
  const std::string sql = fmt::format(
      "SELECT COALESCE(SUM(MAX(0, {0} - {1} * COALESCE(r.quantity, 0))), 0) "
      "FROM returns r LEFT JOIN products p ON p.barcode = r.product_barcode "
      "WHERE UPPER(COALESCE(r.status, '')) = 'COMPLETED' AND {0} > 0 "
      "AND datetime({2}) >= datetime(?1) AND datetime({2}) < datetime(?2)",
      refund, returned_unit_cost_cents_sql("r", "p"), return_date_sql("r"));
  return db::query_row(connection, sql, {start, end}, db::read_int64);
}

}  // namespace pos::sales
