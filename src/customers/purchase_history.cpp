#include "customers/purchase_history.hpp"

#include "customers/customer_sale_effects.hpp"

#include <algorithm>
#include <string>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "sales/sale_rows.hpp"

namespace pos::customers {
namespace {

constexpr std::int64_t kMaxHistorySales = 100;

// The three ways a sale reaches a customer, gathered by the database in one
// statement, so a customer with many sales costs no list of bound ids.
const std::string& history_query() {
  static const std::string sql =
      "SELECT " + std::string(sales::kSaleBriefColumns) +
      " FROM sales WHERE id IN ("
      "SELECT id FROM sales WHERE customer_id = ?1 "
      "UNION SELECT ct.sale_id FROM credit_transactions ct JOIN customer_credits cc ON cc.id = ct.credit_id "
      "WHERE cc.customer_id = ?1 AND ct.sale_id IS NOT NULL AND ct.sale_id > 0 "
      "UNION SELECT sale_id FROM loyalty_transactions WHERE customer_id = ?1 AND sale_id IS NOT NULL AND sale_id > 0"
      ") AND COALESCE(payment_status, 'paid') = 'paid' ORDER BY timestamp DESC, id DESC LIMIT ?2";
  return sql;
}

}  // namespace

Result<void> db_link_sale_to_customer(db::Database& database, std::int64_t sale_id, std::string_view customer_id) {
  const auto trimmed = db::trim_unicode(customer_id);
  if (trimmed.empty()) return db::sql_invalid_input_error_copy("customer_id is required");
  auto guard = TRY(database.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  // A sale whose points and totals went to one customer cannot be handed to
  // another: the effects would stay with the first.
  TRY(check_sale_effects_customer(*guard, sale_id, trimmed));
  const auto changed = TRY(db::conn_execute(
      *guard, "UPDATE sales SET customer_id = ?1, supplier_id = NULL WHERE id = ?2", {trimmed, sale_id}));
  if (changed == 0)
    return std::unexpected(db::invalid_parameter_error("Sale #" + std::to_string(sale_id) + " not found"));
  return tx.commit();
}

Result<std::vector<sales::SaleBrief>> db_get_customer_purchase_history(db::Database& database,
                                                                       std::string_view customer_id,
                                                                       std::int64_t limit) {
  const auto trimmed = db::trim_unicode(customer_id);
  if (trimmed.empty()) return std::vector<sales::SaleBrief>{};
  const auto clamped = std::clamp<std::int64_t>(limit, 1, kMaxHistorySales);
  auto guard = TRY(database.conn());
  auto history = TRY(db::query_rows(*guard, history_query(), {trimmed, clamped}, sales::read_sale_brief_row));
  for (auto& sale : history)
    sale.items =
        TRY(db::query_rows(*guard, sales::kSaleLineBriefQuery, {sale.sale_id}, sales::read_sale_line_brief_row));
  return history;
}

}  // namespace pos::customers
