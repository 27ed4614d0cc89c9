#include "stock/stock_take_count_store.hpp"

#include <cmath>
#include <limits>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "stock/stock_take_time.hpp"

namespace pos::stock {
namespace {

const std::string* string_member(const json::Value& entry, std::string_view key) {
  const auto* member = entry.get(key);
  return member ? member->get_string() : nullptr;
}

std::optional<std::int64_t> integer_member(const json::Value& entry, std::string_view key) {
  const auto* member = entry.get(key);
  if (!member || !member->is_integer()) return std::nullopt;
  // An integer too large for 64 bits is still a count, just an absurd one.
  return member->get_i64().value_or(std::numeric_limits<std::int64_t>::max());
}

// Negative counts are 0; counts beyond 32 bits are held at the largest one.
std::int32_t count_of(std::int64_t quantity) {
  if (quantity < 0) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(quantity, std::numeric_limits<std::int32_t>::max()));
}

Result<StockTakeLine> read_stock_take_line_row(const db::Row& row) {
  StockTakeLine l;
  l.id = TRY(row.get_int64(0));
  l.product_id = TRY(row.get_optional_int64(1));
  l.product_barcode = TRY(row.get_text(2));
  l.product_name = TRY(row.get_text(3));
  l.expected_quantity = TRY(row.get_int32(4));
  l.actual_quantity = TRY(row.get_int32(5));
  l.variance = TRY(row.get_int32(6));
  l.approved = TRY(row.get_int32(7)) != 0;
  l.counted = TRY(row.get_int32(8)) != 0;
  l.counted_by = TRY(row.get_optional_text(9));
  l.recorded_at = TRY(row.get_optional_text(10));
  l.notes = TRY(row.get_optional_text(11));
  l.reviewed_by = TRY(row.get_optional_text(12));
  l.reviewed_at = TRY(row.get_optional_text(13));
  l.image_url = TRY(row.get_optional_text(14));
  l.category = TRY(row.get_optional_text(15));
  l.supplier_id = TRY(row.get_optional_int64(16));
  const double cost = TRY(row.get_double(17));
  if (std::isfinite(cost)) l.unit_cost = cost;
  return l;
}

struct Product {
  std::int64_t id = 0;
  std::int64_t stock = 0;
  std::string name;
};

struct Session {
  std::int64_t id = 0;
  bool approval_required = true;
};

Result<Session> read_session(const db::Row& row) {
  return Session{TRY(row.get_int64(0)), TRY(row.get_int64(1)) != 0};
}

}  // namespace

std::vector<StockTakeCount> parse_stock_take_counts(const std::string& lines_json) {
  std::vector<StockTakeCount> counts;
  auto parsed = json::parse_json_value_text(lines_json);
  if (!parsed || !parsed->is_array()) return counts;
  for (const auto& entry : parsed->as_array()) {
    const auto* barcode = string_member(entry, "product_barcode");
    if (!barcode) barcode = string_member(entry, "barcode");
    auto quantity = integer_member(entry, "actual_quantity");
    if (!quantity) quantity = integer_member(entry, "counted_qty");
    const auto* notes = string_member(entry, "notes");
    counts.push_back({barcode ? std::string(db::trim_unicode(*barcode)) : std::string(),
                      count_of(quantity.value_or(0)), notes ? *notes : std::string()});
  }
  return counts;
}

Result<void> db_add_stock_take_lines_batch(db::Database& db, const std::string& session_number,
                                           const std::string& lines_json, const std::string& counter,
                                           std::chrono::system_clock::time_point now) {
  const auto counts = parse_stock_take_counts(lines_json);
  auto guard = TRY(db.conn());
  auto& c = *guard;
  const auto at = stock_take_time_text(now);
  auto tx = TRY(db::Transaction::immediate(c));
  const auto session = TRY(db::query_row(c,
                                         "SELECT id, approval_required FROM stock_take_sessions "
                                         "WHERE session_number = ?1 AND status IN ('open', 'paused')",
                                         {session_number}, read_session));
  const std::int64_t approved = session.approval_required ? 0 : 1;
  for (const auto& count : counts) {
    if (count.barcode.empty()) continue;
    const auto product = TRY(db::query_row(
        c, "SELECT id, stock_quantity, name FROM products WHERE barcode = ?1", {count.barcode},
        [](const db::Row& row) -> Result<Product> {
          return Product{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_text(2))};
        }));
    const auto line = TRY(db::query_optional_row(
        c,
        "SELECT id, expected_qty FROM stock_take_lines WHERE session_id = ?1 AND product_barcode = ?2 "
        "ORDER BY id LIMIT 1",
        {session.id, count.barcode}, [](const db::Row& row) -> Result<std::pair<std::int64_t, std::int64_t>> {
          return std::pair{TRY(row.get_int64(0)), TRY(row.get_int64(1))};
        }));
    if (line) {
      TRY(db::conn_execute(c,
                           "UPDATE stock_take_lines SET product_id = ?1, product_name = ?2, counted_qty = ?3, "
                           "variance = ?4, approved = ?5, counted = 1, counted_by = ?6, counted_at = ?7, notes = ?8, "
                           "reviewed_by = NULL, reviewed_at = NULL WHERE id = ?9",
                           {product.id, product.name, count.quantity, count.quantity - line->second, approved,
                            counter, at, count.notes, line->first}));
    } else {
      TRY(db::conn_execute(c,
                           "INSERT INTO stock_take_lines (session_id, product_id, product_barcode, product_name, "
                           "expected_qty, counted_qty, variance, approved, counted, counted_by, counted_at, notes) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1, ?9, ?10, ?11)",
                           {session.id, product.id, count.barcode, product.name, product.stock, count.quantity,
                            count.quantity - product.stock, approved, counter, at, count.notes}));
    }
  }
  TRY(db::conn_execute(c,
                       "UPDATE stock_take_sessions SET status = 'open', paused_at = NULL, last_activity_at = ?1 "
                       "WHERE id = ?2",
                       {at, session.id}));
  return tx.commit();
}

Result<std::vector<StockTakeLine>> db_list_stock_take_lines(db::Database& db, const std::string& session_number) {
  auto guard = TRY(db.conn());
  auto& c = *guard;
  const auto session_id = TRY(db::query_row(c, "SELECT id FROM stock_take_sessions WHERE session_number = ?1",
                                            {session_number}, db::read_int64));
  return db::query_rows(
      c,
      "SELECT l.id, l.product_id, l.product_barcode, l.product_name, l.expected_qty, l.counted_qty, l.variance, "
      "l.approved, l.counted, l.counted_by, l.counted_at, l.notes, l.reviewed_by, l.reviewed_at, p.image_url, "
      "p.category, p.supplier_id, COALESCE(p.cost_price, p.price, 0) "
      "FROM stock_take_lines l LEFT JOIN products p ON p.barcode = l.product_barcode "
      "WHERE l.session_id = ?1 ORDER BY l.counted ASC, ABS(l.variance) DESC, l.product_name",
      {session_id}, read_stock_take_line_row);
}

Result<void> db_approve_stock_take_lines(db::Database& db, const std::string& session_number,
                                         const std::string& line_ids_json, const std::string& reviewer,
                                         std::chrono::system_clock::time_point now) {
  const auto ids = json::parse_json_int_list(line_ids_json).value_or(std::vector<std::int64_t>{});
  auto guard = TRY(db.conn());
  auto& c = *guard;
  const auto at = stock_take_time_text(now);
  auto tx = TRY(db::Transaction::immediate(c));
  const auto session_id = TRY(db::query_row(
      c, "SELECT id FROM stock_take_sessions WHERE session_number = ?1 AND status = 'review'", {session_number},
      db::read_int64));
  if (ids.empty()) {
    TRY(db::conn_execute(c,
                         "UPDATE stock_take_lines SET approved = 1, reviewed_by = ?1, reviewed_at = ?2 "
                         "WHERE session_id = ?3 AND counted = 1 AND variance != 0",
                         {reviewer, at, session_id}));
  } else {
    for (const auto id : ids)
      TRY(db::conn_execute(c,
                           "UPDATE stock_take_lines SET approved = 1, reviewed_by = ?1, reviewed_at = ?2 "
                           "WHERE id = ?3 AND session_id = ?4 AND counted = 1",
                           {reviewer, at, id, session_id}));
  }
  TRY(db::conn_execute(c, "UPDATE stock_take_sessions SET last_activity_at = ?1 WHERE id = ?2", {at, session_id}));
  return tx.commit();
}

}  // namespace pos::stock
