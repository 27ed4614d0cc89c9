#include "stock/waste_intelligence_store.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>

#include "catalog/product_row.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "stock/waste_window.hpp"

namespace pos::stock {
namespace {

using db::cents_to_amount;
using json::Value;

// The parameters keep one meaning in every statement: ?1 now, ?2 "-W days",
// ?3 "-2W days", ?4 "+H days"; a statement is bound with as many of them as
// its highest placeholder asks for.
#define POS_WASTE_IN_WINDOW "recorded_at >= datetime(?1, ?2)"
#define POS_WASTE_W_IN_WINDOW "w.recorded_at >= datetime(?1, ?2)"

// A sold line's cost: its frozen cost, else the product's cost now, else 0.
#define POS_SOLD_LINE_COST_SQL                                                                    \
  "COALESCE(si.cost_price_cents_at_sale, (SELECT " POS_PRODUCT_COST_CENTS_SQL                     \
  " FROM products WHERE barcode = si.barcode), 0) * si.quantity"
#define POS_SOLD_LINES_FROM                                          \
  "FROM sale_items si JOIN sales s ON s.id = si.sale_id "            \
  "WHERE s.payment_status = 'paid' AND COALESCE(si.item_status, '') != 'voided' " \
  "AND s.timestamp >= datetime(?1, ?2) "
#define POS_CATEGORY_KEY(column) "COALESCE(NULLIF(TRIM(" column "), ''), 'Uncategorized')"
#define POS_PRODUCT_COST_OR_ZERO "COALESCE((" POS_PRODUCT_COST_CENTS_SQL "), 0)"

constexpr std::string_view kTotalsSql =
    "SELECT COUNT(*), COALESCE(SUM(quantity), 0), COALESCE(SUM(total_cost_cents), 0), "
    "COALESCE(SUM(recovered_value_cents), 0), COUNT(DISTINCT product_barcode) "
    "FROM waste_log WHERE " POS_WASTE_IN_WINDOW;

constexpr std::string_view kPreviousCostSql =
    "SELECT COALESCE(SUM(total_cost_cents), 0) FROM waste_log "
    "WHERE recorded_at >= datetime(?1, ?3) AND recorded_at < datetime(?1, ?2)";

constexpr std::string_view kCogsSql =
    "SELECT COALESCE(SUM(" POS_SOLD_LINE_COST_SQL "), 0) " POS_SOLD_LINES_FROM;

constexpr std::string_view kByReasonSql =
    "SELECT reason, COUNT(*), COALESCE(SUM(quantity), 0), COALESCE(SUM(total_cost_cents), 0) "
    "FROM waste_log WHERE " POS_WASTE_IN_WINDOW " "
    "GROUP BY reason ORDER BY SUM(total_cost_cents) DESC";

constexpr std::string_view kByCategorySql =
    "WITH loss AS (SELECT " POS_CATEGORY_KEY("category") " AS cat, COUNT(*) AS entries, "
    "COALESCE(SUM(quantity), 0) AS quantity, COALESCE(SUM(total_cost_cents), 0) AS cost "
    "FROM waste_log WHERE " POS_WASTE_IN_WINDOW " GROUP BY cat), "
    "sold AS (SELECT " POS_CATEGORY_KEY("(SELECT category FROM products WHERE barcode = si.barcode)") " AS cat, "
    "SUM(" POS_SOLD_LINE_COST_SQL ") AS cogs " POS_SOLD_LINES_FROM "GROUP BY cat) "
    "SELECT loss.cat, loss.entries, loss.quantity, loss.cost, COALESCE(sold.cogs, 0) "
    "FROM loss LEFT JOIN sold ON sold.cat = loss.cat ORDER BY loss.cost DESC LIMIT 12";

constexpr std::string_view kTrendSql =
    "SELECT DATE(recorded_at) AS day, COALESCE(SUM(total_cost_cents), 0), COALESCE(SUM(recovered_value_cents), 0), "
    "COUNT(*) FROM waste_log WHERE " POS_WASTE_IN_WINDOW " "
    "GROUP BY day ORDER BY day";

// Name and category come from the product's latest waste row in the window.
constexpr std::string_view kTopProductsSql =
    "SELECT w.product_barcode, "
    "(SELECT l.product_name FROM waste_log l WHERE l.product_barcode = w.product_barcode "
    " AND l.recorded_at >= datetime(?1, ?2) ORDER BY l.recorded_at DESC, l.id DESC LIMIT 1), "
    "(SELECT " POS_CATEGORY_KEY("l.category") " FROM waste_log l WHERE l.product_barcode = w.product_barcode "
    " AND l.recorded_at >= datetime(?1, ?2) ORDER BY l.recorded_at DESC, l.id DESC LIMIT 1), "
    "COALESCE(SUM(w.quantity), 0), COALESCE(SUM(w.total_cost_cents), 0), COUNT(*), MAX(w.recorded_at), "
    "(SELECT p.image_url FROM products p WHERE p.barcode = w.product_barcode) "
    "FROM waste_log w WHERE " POS_WASTE_W_IN_WINDOW " "
    "GROUP BY w.product_barcode ORDER BY SUM(w.total_cost_cents) DESC LIMIT 10";

// Dated stock follows the expiry board: a batch's own zone wins over the
// product's placement, and a product's own date counts only when none of its
// batches in stock is dated.
constexpr std::string_view kZonesSql =
    "SELECT z.id, z.name, z.kind, z.sort_order, z.target_temp_c, "
    "(SELECT COUNT(*) FROM product_storage ps WHERE ps.zone_id = z.id), "
    "(SELECT COALESCE(SUM(w.total_cost_cents), 0) FROM waste_log w "
    " WHERE w.storage_zone_id = z.id AND " POS_WASTE_W_IN_WINDOW "), "
    "(SELECT COUNT(*) FROM waste_log w WHERE w.storage_zone_id = z.id AND " POS_WASTE_W_IN_WINDOW "), "
    "(SELECT COALESCE(SUM(p.stock_quantity * " POS_PRODUCT_COST_OR_ZERO "), 0) "
    " FROM product_storage ps JOIN products p ON p.barcode = ps.product_barcode "
    " WHERE ps.zone_id = z.id AND p.stock_quantity > 0), "
    "(SELECT COALESCE(SUM(b.quantity * " POS_PRODUCT_COST_OR_ZERO "), 0) "
    " FROM product_batches b JOIN products p ON p.barcode = b.product_barcode "
    " LEFT JOIN product_storage ps ON ps.product_barcode = b.product_barcode "
    " WHERE b.quantity > 0 AND b.expiry_date IS NOT NULL AND DATE(b.expiry_date) <= DATE(?1, ?4) "
    " AND COALESCE(b.storage_zone_id, ps.zone_id) = z.id) + "
    "(SELECT COALESCE(SUM(p.stock_quantity * " POS_PRODUCT_COST_OR_ZERO "), 0) "
    " FROM product_storage ps JOIN products p ON p.barcode = ps.product_barcode "
    " WHERE ps.zone_id = z.id AND p.stock_quantity > 0 AND p.expiry_date IS NOT NULL "
    " AND DATE(p.expiry_date) <= DATE(?1, ?4) AND NOT EXISTS (SELECT 1 FROM product_batches d "
    "  WHERE d.product_barcode = p.barcode AND d.quantity > 0 AND d.expiry_date IS NOT NULL)) "
    "FROM storage_zones z WHERE z.archived_at IS NULL ORDER BY z.sort_order, z.name";

constexpr std::string_view kUnassignedSql =
    "SELECT COUNT(*) FROM products p WHERE p.stock_quantity > 0 "
    "AND NOT EXISTS (SELECT 1 FROM product_storage ps WHERE ps.product_barcode = p.barcode)";

constexpr std::string_view kByEmployeeSql =
    "SELECT COALESCE(u.name, 'Unattributed'), w.recorded_by, COUNT(*), COALESCE(SUM(w.total_cost_cents), 0), "
    "COALESCE(SUM(w.recovered_value_cents), 0) FROM waste_log w LEFT JOIN users u ON u.id = w.recorded_by "
    "WHERE " POS_WASTE_W_IN_WINDOW " "
    "GROUP BY w.recorded_by ORDER BY COUNT(*) DESC LIMIT 10";

constexpr std::string_view kBySupplierSql =
    "SELECT s.id, s.name, COUNT(*), COALESCE(SUM(w.total_cost_cents), 0), "
    "COALESCE(AVG(CASE WHEN b.expiry_date IS NOT NULL AND b.received_date IS NOT NULL "
    "THEN JULIANDAY(b.expiry_date) - JULIANDAY(b.received_date) END), 0) "
    "FROM waste_log w JOIN product_batches b ON b.id = w.batch_internal_id "
    "JOIN suppliers s ON s.id = b.supplier_id "
    "WHERE " POS_WASTE_W_IN_WINDOW " AND s.deleted_at IS NULL "
    "GROUP BY s.id ORDER BY SUM(w.total_cost_cents) DESC LIMIT 8";

// A sum that may carry fractions of a cent, as whole cents.
Result<std::int64_t> rounded_cents(const db::Row& row, int index) {
  return db::round_half_away_saturating(TRY(row.get_double(index)));
}

Value optional_real(const std::optional<double>& value) { return value ? Value(*value) : Value(); }
Value optional_int(const std::optional<std::int64_t>& value) { return value ? Value(*value) : Value(); }

class Report {
 public:
  Report(db::Connection& connection, std::string now, std::int64_t window, std::int64_t horizon)
      : c_(connection),
        now_(std::move(now)),
        back_(days_back(window)),
        back_twice_(days_back(window * 2)),
        ahead_(days_ahead(horizon)) {}
  // The bound parameters view the texts above.
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  template <class Reader>
  Result<Value> rows(std::string_view sql, Reader reader) {
    auto statement = TRY(bound(sql));
    json::Array out;
    while (auto row = TRY(statement.step())) out.push_back(TRY(reader(*row)));
    return Value(std::move(out));
  }

  template <class Reader>
  Result<db::ReaderValue<Reader>> one(std::string_view sql, Reader reader) {
    auto statement = TRY(db::conn_prepare_cached(c_, sql));
    return db::query_row(statement, params_for(statement), reader);
  }

 private:
  std::span<const db::Param> params_for(const db::Statement& statement) const {
    const auto count = static_cast<std::size_t>(std::clamp(statement.parameter_count(), 0, 4));
    return std::span<const db::Param>(params_).first(count);
  }

  Result<db::Statement> bound(std::string_view sql) {
    auto statement = TRY(db::conn_prepare_cached(c_, sql));
    TRY(statement.bind(params_for(statement)));
    return statement;
  }

  db::Connection& c_;
  std::string now_, back_, back_twice_, ahead_;
  std::array<db::Param, 4> params_{now_, back_, back_twice_, ahead_};
};

Result<Value> read_totals(const db::Row& row) {
  return Value::object({{"entries", TRY(row.get_int64(0))},
                        {"quantity", TRY(row.get_double(1))},
                        {"cost", cents_to_amount(TRY(row.get_int64(2)))},
                        {"recovered", cents_to_amount(TRY(row.get_int64(3)))},
                        {"products", TRY(row.get_int64(4))}});
}

Result<Value> read_by_reason(const db::Row& row) {
  return Value::object({{"reason", TRY(row.get_text(0))},
                        {"entries", TRY(row.get_int64(1))},
                        {"quantity", TRY(row.get_double(2))},
                        {"cost", cents_to_amount(TRY(row.get_int64(3)))}});
}

Result<Value> read_by_category(const db::Row& row) {
  // The two money columns first: they decide the rate.
  const std::int64_t cost = TRY(row.get_int64(3));
  const std::int64_t cogs = TRY(rounded_cents(row, 4));
  std::int64_t both = 0;
  const bool overflow = __builtin_add_overflow(cost, cogs, &both);
  const double rate = !overflow && both > 0 ? static_cast<double>(cost) / static_cast<double>(both) : 0.0;
  return Value::object({{"category", TRY(row.get_text(0))},
                        {"entries", TRY(row.get_int64(1))},
                        {"quantity", TRY(row.get_double(2))},
                        {"cost", cents_to_amount(cost)},
                        {"cogs", cents_to_amount(cogs)},
                        {"waste_rate", rate}});
}

Result<Value> read_trend(const db::Row& row) {
  return Value::object({{"date", json::json_value_from_opt_str(TRY(row.get_optional_text(0)))},
                        {"cost", cents_to_amount(TRY(row.get_int64(1)))},
                        {"recovered", cents_to_amount(TRY(row.get_int64(2)))},
                        {"entries", TRY(row.get_int64(3))}});
}

Result<Value> read_top_product(const db::Row& row) {
  return Value::object({{"barcode", TRY(row.get_text(0))},
                        {"name", TRY(row.get_text(1))},
                        {"category", TRY(row.get_text(2))},
                        {"quantity", TRY(row.get_double(3))},
                        {"cost", cents_to_amount(TRY(row.get_int64(4)))},
                        {"entries", TRY(row.get_int64(5))},
                        {"last_at", TRY(row.get_text(6))},
                        {"image_url", json::json_value_from_opt_str(TRY(row.get_optional_text(7)))}});
}

Result<Value> read_zone(const db::Row& row) {
  return Value::object({{"id", TRY(row.get_text(0))},
                        {"name", TRY(row.get_text(1))},
                        {"kind", TRY(row.get_text(2))},
                        {"sort_order", TRY(row.get_int64(3))},
                        {"target_temp_c", optional_real(TRY(row.get_optional_double(4)))},
                        {"product_count", TRY(row.get_int64(5))},
                        {"waste_cost", cents_to_amount(TRY(row.get_int64(6)))},
                        {"waste_entries", TRY(row.get_int64(7))},
                        {"stock_value", cents_to_amount(TRY(rounded_cents(row, 8)))},
                        {"at_risk_value", cents_to_amount(TRY(rounded_cents(row, 9)))}});
}

Result<Value> read_by_employee(const db::Row& row) {
  return Value::object({{"name", TRY(row.get_text(0))},
                        {"user_id", optional_int(TRY(row.get_optional_int64(1)))},
                        {"entries", TRY(row.get_int64(2))},
                        {"cost", cents_to_amount(TRY(row.get_int64(3)))},
                        {"recovered", cents_to_amount(TRY(row.get_int64(4)))}});
}

Result<Value> read_by_supplier(const db::Row& row) {
  return Value::object({{"supplier_id", TRY(row.get_int64(0))},
                        {"name", TRY(row.get_text(1))},
                        {"entries", TRY(row.get_int64(2))},
                        {"cost", cents_to_amount(TRY(row.get_int64(3)))},
                        {"avg_shelf_days", TRY(row.get_double(4))}});
}

}  // namespace

Result<Value> db_get_waste_intelligence(db::Database& db, std::int64_t window_days, std::int64_t horizon_days,
                                        std::chrono::system_clock::time_point now) {
  const std::int64_t window = clamp_window_days(window_days);
  const std::int64_t horizon = clamp_horizon_days(horizon_days);
  auto guard = TRY(db.conn());
  Report report(*guard, sqlite_utc_text(now), window, horizon);

  json::Object out;
  out.set("window_days", window);
  out.set("horizon_days", horizon);
  out.set("totals", TRY(report.one(kTotalsSql, read_totals)));
  out.set("previous_cost", cents_to_amount(TRY(report.one(kPreviousCostSql, db::read_int64))));
  // Sales figures are a comparison, not the report itself: without them the
  // waste figures still stand.
  const auto cogs = report.one(kCogsSql, [](const db::Row& row) { return rounded_cents(row, 0); });
  out.set("cogs", cents_to_amount(cogs.value_or(0)));
  out.set("by_reason", TRY(report.rows(kByReasonSql, read_by_reason)));
  out.set("by_category", TRY(report.rows(kByCategorySql, read_by_category)));
  out.set("trend", TRY(report.rows(kTrendSql, read_trend)));
  out.set("top_products", TRY(report.rows(kTopProductsSql, read_top_product)));
  out.set("zones", TRY(report.rows(kZonesSql, read_zone)));
  auto unassigned_statement = db::conn_prepare_cached(*guard, kUnassignedSql);
  const auto unassigned = unassigned_statement ? db::query_row(*unassigned_statement, {}, db::read_int64)
                                               : Result<std::int64_t>(std::unexpected(unassigned_statement.error()));
  out.set("unassigned_products", unassigned.value_or(0));
  out.set("by_employee", TRY(report.rows(kByEmployeeSql, read_by_employee)));
  out.set("by_supplier", TRY(report.rows(kBySupplierSql, read_by_supplier)));
  return Value(std::move(out));
}

}  // namespace pos::stock
