#include "stock/stock_take_commit.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "phone/handset_stock_count.hpp"
#include "stock/stock_take_time.hpp"

namespace pos::stock {
namespace {

struct VarianceLine {
  std::string product_barcode;
  std::string product_name;
  std::int32_t expected_qty = 0;
  std::int32_t counted_qty = 0;
  std::int32_t variance = 0;
};

Result<VarianceLine> read_variance_line_row(const db::Row& row) {
  return VarianceLine{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_int32(2)), TRY(row.get_int32(3)),
                      TRY(row.get_int32(4))};
}

struct Session {
  std::int64_t id = 0;
  bool approval_required = true;
};

struct CurrentStock {
  std::int64_t stock = 0;
  double cost_impact = 0;
};

std::int32_t saturated(std::int64_t count) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

Result<void> db_commit_stock_take_session(db::Database& db, const std::string& session_number,
                                          const std::string& committer,
                                          const std::function<std::chrono::system_clock::time_point()>& clock) {
  auto guard = TRY(db.conn());
  auto& c = *guard;
  const auto at = stock_take_time_text(clock());
  auto tx = TRY(db::Transaction::immediate(c));
  const auto session = TRY(db::query_row(
      c, "SELECT id, approval_required FROM stock_take_sessions WHERE session_number = ?1 AND status = 'review'",
      {session_number}, [](const db::Row& row) -> Result<Session> {
        return Session{TRY(row.get_int64(0)), TRY(row.get_int64(1)) != 0};
      }));
  const auto uncounted = TRY(db::query_row(
      c, "SELECT COUNT(*) FROM stock_take_lines WHERE session_id = ?1 AND counted = 0", {session.id}, db::read_int64));
  if (uncounted > 0)
    return std::unexpected(db::invalid_parameter_error(std::to_string(uncounted) + " products remain uncounted"));
  if (session.approval_required) {
    const auto pending = TRY(db::query_row(c,
                                           "SELECT COUNT(*) FROM stock_take_lines WHERE session_id = ?1 "
                                           "AND counted = 1 AND variance != 0 AND approved = 0",
                                           {session.id}, db::read_int64));
    if (pending > 0)
      return std::unexpected(
          db::invalid_parameter_error(std::to_string(pending) + " variances still require approval"));
  }
  const auto lines = TRY(db::query_rows(c,
                                        "SELECT product_barcode, product_name, expected_qty, counted_qty, variance "
                                        "FROM stock_take_lines WHERE session_id = ?1 AND counted = 1 "
                                        "AND variance != 0 ORDER BY id",
                                        {session.id}, read_variance_line_row));

  auto read_stock = TRY(db::conn_prepare_cached(
      c, "SELECT stock_quantity, COALESCE(cost_price, price, 0) * ?1 FROM products WHERE barcode = ?2"));
  auto insert = TRY(db::conn_prepare_cached(
      c, "INSERT INTO inventory_adjustments (adjustment_id, barcode, product_name, reason, reason_details, "
         "quantity_before, quantity_change, quantity_after, cost_impact, adjusted_by, approved_by, batch_id) "
         "VALUES (?1, ?2, ?3, 'stock_take', ?4, ?5, ?6, ?7, ?8, ?9, ?9, ?10)"));
  auto move_stock = TRY(db::conn_prepare_cached(
      c, "UPDATE products SET stock_quantity = ?1 WHERE barcode = ?2 AND stock_quantity = ?3"));
  const auto details = "Stock take " + session_number;
  const auto prefix = "ADJ_ST_" + session_number + "_";

  for (std::size_t position = 0; position < lines.size(); ++position) {
    const auto& line = lines[position];
    const std::array<db::Param, 2> stock_params{line.variance, line.product_barcode};
    auto current = db::query_row(read_stock, stock_params, [](const db::Row& row) -> Result<CurrentStock> {
      return CurrentStock{TRY(row.get_int64(0)), TRY(row.get_double(1))};
    });
    if (!current && !db::is_no_rows(current.error())) return std::unexpected(current.error());
    // A product deleted since its count: the record stays, no stock moves.
    const std::int64_t before = current ? current->stock : line.expected_qty;
    const std::int64_t after = current ? before + line.variance : line.counted_qty;
    const auto adjustment_id =
        prefix + std::to_string(unix_millis(clock())) + "_" + std::to_string(position);
    TRY(insert.execute({adjustment_id, line.product_barcode, line.product_name, details, before, line.variance, after,
                        current ? current->cost_impact : 0.0, committer, session_number}));
    if (!current) continue;
    // Same transaction and lock as the read above: the stock cannot have moved.
    if (TRY(move_stock.execute({after, line.product_barcode, before})) != 1)
      return std::unexpected(db::invalid_parameter_error("Failed to reconcile stock for '" + line.product_barcode + "'"));
    TRY(phone::reconcile_handset_stock_count(c, line.product_barcode, saturated(after), details));
  }
  TRY(db::conn_execute(c,
                       "UPDATE stock_take_sessions SET status = 'committed', committed_at = ?1, last_activity_at = ?1 "
                       "WHERE id = ?2",
                       {at, session.id}));
  return tx.commit();
}

}  // namespace pos::stock
