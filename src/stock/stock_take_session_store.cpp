#include "stock/stock_take_session_store.hpp"

#include <algorithm>
#include <cmath>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "stock/stock_take_time.hpp"

namespace pos::stock {
namespace {

std::string pick(const std::optional<std::string>& given, std::initializer_list<std::string_view> allowed,
                 std::string_view fallback) {
  if (given && std::ranges::find(allowed, std::string_view(*given)) != allowed.end()) return *given;
  return std::string(fallback);
}

struct ScopeProduct {
  std::int64_t id = 0;
  std::string barcode;
  std::string name;
  std::int32_t stock = 0;
  std::string category;
  std::optional<std::int64_t> supplier_id;
};

Result<ScopeProduct> read_stock_take_scope_product_row(const db::Row& row) {
  return ScopeProduct{TRY(row.get_int64(0)), TRY(row.get_text(1)),  TRY(row.get_text(2)),
                      TRY(row.get_int32(3)), TRY(row.get_text(4)), TRY(row.get_optional_int64(5))};
}

bool admits(const StockTakeScope& scope, const ScopeProduct& product) {
  auto holds = [](const auto& list, const auto& value) { return std::ranges::find(list, value) != list.end(); };
  if (!scope.categories.empty() && !holds(scope.categories, product.category)) return false;
  if (!scope.supplier_ids.empty() && (!product.supplier_id || !holds(scope.supplier_ids, *product.supplier_id)))
    return false;
  if (!scope.barcodes.empty() && !holds(scope.barcodes, product.barcode)) return false;
  return true;
}

Result<void> add_snapshot_lines(db::Connection& c, std::int64_t session_id, const std::string& scope_json) {
  const auto scope = parse_stock_take_scope(scope_json);
  auto products = TRY(db::query_rows(c, "SELECT id, barcode, name, stock_quantity, category, supplier_id "
                                        "FROM products ORDER BY name",
                                     {}, read_stock_take_scope_product_row));
  auto insert = TRY(db::conn_prepare_cached(
      c, "INSERT INTO stock_take_lines (session_id, product_id, product_barcode, product_name, expected_qty, "
         "counted_qty, variance, approved, counted) VALUES (?1, ?2, ?3, ?4, ?5, 0, 0, 0, 0)"));
  for (const auto& product : products) {
    if (!admits(scope, product)) continue;
    TRY(insert.execute({session_id, product.id, product.barcode, product.name, product.stock}));
  }
  return {};
}

Result<StockTakeSession> read_stock_take_session_row(const db::Row& row) {
  StockTakeSession s;
  s.session_number = TRY(row.get_text(0));
  s.status = TRY(row.get_text(1));
  s.started_by = TRY(row.get_optional_text(2));
  s.started_at = TRY(row.get_text(3));
  s.committed_at = TRY(row.get_optional_text(4));
  s.cancelled_at = TRY(row.get_optional_text(5));
  s.notes = TRY(row.get_optional_text(6));
  s.mode = TRY(row.get_text(7));
  // Rows written before names existed may hold none: they show the name the
  // creation would have given them.
  s.name = TRY(row.get_optional_text(8)).value_or("Stock take " + s.session_number);
  s.location = TRY(row.get_optional_text(9));
  s.assignees_json = TRY(row.get_text(10));
  s.priority = TRY(row.get_text(11));
  s.scope_json = TRY(row.get_text(12));
  s.strategy = TRY(row.get_text(13));
  s.approval_required = TRY(row.get_int32(14)) != 0;
  s.paused_at = TRY(row.get_optional_text(15));
  s.review_started_at = TRY(row.get_optional_text(16));
  s.last_activity_at = TRY(row.get_optional_text(17));
  s.total_products = TRY(row.get_int64(18));
  s.counted_products = TRY(row.get_int64(19));
  s.variance_count = TRY(row.get_int64(20));
  s.net_variance = TRY(row.get_int64(21));
  const double impact = TRY(row.get_double(22));
  if (std::isfinite(impact)) s.financial_impact = impact;
  s.pending_approvals = TRY(row.get_int64(23));
  return s;
}

Result<void> changed_one(std::int64_t changed) {
  if (changed == 0) return std::unexpected(db::no_rows_error());
  return {};
}

}  // namespace

StockTakeScope parse_stock_take_scope(const std::string& scope_json) {
  StockTakeScope scope;
  auto parsed = json::parse_json_value_text(scope_json);
  if (!parsed || !parsed->is_object()) return scope;
  auto list = [&](std::string_view key) -> const json::Array* {
    const auto* member = parsed->get(key);
    return member && member->is_array() ? &member->as_array() : nullptr;
  };
  if (const auto* items = list("categories"))
    for (const auto& item : *items)
      if (item.is_string()) scope.categories.push_back(item.as_string());
  if (const auto* items = list("supplierIds"))
    for (const auto& item : *items)
      if (auto id = item.is_integer() ? item.get_i64() : std::nullopt) scope.supplier_ids.push_back(*id);
  if (const auto* items = list("barcodes"))
    for (const auto& item : *items)
      if (item.is_string()) scope.barcodes.push_back(item.as_string());
  return scope;
}

Result<std::string> db_create_stock_take_session(db::Database& db, const NewStockTakeSession& input,
                                                 std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto& c = *guard;
  const auto at = stock_take_time_text(now);
  const auto number = "ST-" + std::to_string(unix_millis(now));
  const auto mode = pick(input.mode, {"snapshot"}, "scan");
  const auto name = input.name && !db::trim_unicode(*input.name).empty() ? *input.name : "Stock take " + number;
  const auto scope_json = input.scope_json.value_or("{}");

  auto tx = TRY(db::Transaction::immediate(c));
  TRY(db::conn_execute(
      c,
      "INSERT INTO stock_take_sessions (session_number, status, started_by, started_at, notes, mode, name, "
      "location, assignees_json, priority, scope_json, strategy, approval_required, last_activity_at) "
      "VALUES (?1, 'open', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?3)",
      {number, input.started_by, at, input.notes, mode, name, input.location, input.assignees_json.value_or("[]"),
       pick(input.priority, {"low", "high"}, "normal"), scope_json, pick(input.strategy, {"guided"}, "blind"),
       input.approval_required.value_or(true)}));
  if (mode == "snapshot") TRY(add_snapshot_lines(c, db::last_insert_rowid(c), scope_json));
  TRY(tx.commit());
  return number;
}

Result<std::vector<StockTakeSession>> db_list_stock_take_sessions(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(
      *guard,
      "SELECT s.session_number, s.status, s.started_by, s.started_at, s.committed_at, s.cancelled_at, s.notes, "
      "s.mode, s.name, s.location, s.assignees_json, s.priority, s.scope_json, s.strategy, s.approval_required, "
      "s.paused_at, s.review_started_at, s.last_activity_at, COUNT(l.id), "
      "COALESCE(SUM(CASE WHEN l.counted = 1 THEN 1 ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN l.counted = 1 AND l.variance != 0 THEN 1 ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN l.counted = 1 THEN l.variance ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN l.counted = 1 THEN l.variance * COALESCE(p.cost_price, p.price, 0) ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN l.counted = 1 AND l.variance != 0 AND l.approved = 0 THEN 1 ELSE 0 END), 0) "
      "FROM stock_take_sessions s "
      "LEFT JOIN stock_take_lines l ON l.session_id = s.id "
      "LEFT JOIN products p ON p.barcode = l.product_barcode "
      "GROUP BY s.id ORDER BY s.started_at DESC LIMIT 100",
      {}, read_stock_take_session_row);
}

Result<void> db_set_stock_take_session_status(db::Database& db, const std::string& session_number,
                                              const std::string& status, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto& c = *guard;
  const auto at = stock_take_time_text(now);
  if (status == "open")
    return changed_one(TRY(db::conn_execute(c,
                                            "UPDATE stock_take_sessions SET status = 'open', paused_at = NULL, "
                                            "last_activity_at = ?1 WHERE session_number = ?2 "
                                            "AND status IN ('paused', 'review')",
                                            {at, session_number})));
  if (status == "paused")
    return changed_one(TRY(db::conn_execute(c,
                                            "UPDATE stock_take_sessions SET status = 'paused', paused_at = ?1, "
                                            "last_activity_at = ?1 WHERE session_number = ?2 AND status = 'open'",
                                            {at, session_number})));
  if (status == "review") {
    // The uncounted check and the move run under one lock: no count comes in between.
    const auto uncounted = TRY(db::query_row(c,
                                             "SELECT COUNT(*) FROM stock_take_lines l "
                                             "JOIN stock_take_sessions s ON s.id = l.session_id "
                                             "WHERE s.session_number = ?1 AND l.counted = 0",
                                             {session_number}, db::read_int64));
    if (uncounted > 0)
      return std::unexpected(db::invalid_parameter_error(std::to_string(uncounted) + " products remain uncounted"));
    return changed_one(TRY(db::conn_execute(c,
                                            "UPDATE stock_take_sessions SET status = 'review', review_started_at = ?1, "
                                            "last_activity_at = ?1 WHERE session_number = ?2 "
                                            "AND status IN ('open', 'paused')",
                                            {at, session_number})));
  }
  return std::unexpected(db::invalid_parameter_error("Invalid stock-take status"));
}

Result<void> db_cancel_stock_take_session(db::Database& db, const std::string& session_number,
                                          std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  const auto at = stock_take_time_text(now);
  return changed_one(TRY(db::conn_execute(*guard,
                                          "UPDATE stock_take_sessions SET status = 'cancelled', cancelled_at = ?1, "
                                          "last_activity_at = ?1 WHERE session_number = ?2 "
                                          "AND status NOT IN ('committed', 'cancelled')",
                                          {at, session_number})));
}

}  // namespace pos::stock
