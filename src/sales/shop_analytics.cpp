#include "sales/shop_analytics.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::sales {
namespace {

constexpr std::string_view kSaleCents =
    "(CASE WHEN s.total_amount_cents != 0 OR s.total_amount = 0 THEN s.total_amount_cents "
    "ELSE CAST(ROUND(s.total_amount * 100) AS INTEGER) END)";
constexpr std::string_view kLineCents =
    "(CASE WHEN si.subtotal_cents != 0 OR si.subtotal = 0 THEN si.subtotal_cents "
    "ELSE CAST(ROUND(si.subtotal * 100) AS INTEGER) END)";
constexpr std::string_view kDiscountCents =
    "COALESCE(s.discount_amount_cents, CAST(ROUND(COALESCE(s.discount_amount, 0) * 100) AS INTEGER), 0)";
constexpr std::string_view kPaidInPeriod =
    "s.payment_status = 'paid' AND datetime(s.timestamp) >= datetime(?1) AND datetime(s.timestamp) < datetime(?2)";
constexpr std::string_view kVisibleLine = "COALESCE(si.item_status, '') != 'voided'";
constexpr std::string_view kKnownCustomer = "s.customer_id IS NOT NULL AND TRIM(s.customer_id) != ''";

// A filter text, trimmed; none when absent or blank.
std::optional<std::string> filter_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto trimmed = db::trim_unicode(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Runs a statement whose parameters are built at run time; each row becomes a value.
template <class Reader>
Result<std::vector<json::Value>> read_rows(const db::Database& db, std::string_view sql,
                                           const std::vector<db::SqlValue>& values, Reader&& reader) {
  auto guard = TRY(db.conn());
  std::vector<db::Param> params(values.begin(), values.end());
  std::vector<json::Value> rows;
  TRY(db::for_each_row(*guard, sql, params, [&](const db::Row& row) -> Result<void> {
    rows.push_back(TRY(reader(row)));
    return {};
  }));
  return rows;
}

json::Value amount_of_cents(std::int64_t cents) { return json::Value(db::cents_to_amount(cents)); }

}  // namespace

std::int64_t clamp_analytics_limit(std::int64_t limit) { return std::clamp<std::int64_t>(limit, 1, 50); }

Result<std::vector<json::Value>> query_top_products(const db::Database& db, std::string_view start,
                                                    std::string_view end, std::int64_t limit,
                                                    const std::optional<std::string>& search,
                                                    const std::optional<std::string>& category) {
  std::vector<db::SqlValue> values{std::string(start), std::string(end)};
  std::string conditions = fmt::format("{} AND {}", kPaidInPeriod, kVisibleLine);
  if (const auto term = filter_text(search)) {
    values.emplace_back("%" + *term + "%");
    conditions += fmt::format(" AND (p.name LIKE ?{0} OR p.barcode LIKE ?{0} OR si.product_name LIKE ?{0})",
                              values.size());
  }
  if (const auto wanted = filter_text(category)) {
    values.emplace_back(*wanted);
    conditions += fmt::format(" AND p.category = ?{}", values.size());
  }
  values.emplace_back(clamp_analytics_limit(limit));
  const std::string sql = fmt::format(
      "SELECT p.id, p.barcode, COALESCE(NULLIF(si.product_name, ''), p.name) AS line_name, p.category, "
      "SUM(si.quantity), SUM({0}), COUNT(DISTINCT si.sale_id), MIN(s.timestamp), MAX(s.timestamp) "
      "FROM sale_items si JOIN sales s ON si.sale_id = s.id LEFT JOIN products p ON p.id = si.product_id "
      "WHERE {1} GROUP BY p.id, p.barcode, line_name, p.category ORDER BY SUM({0}) DESC LIMIT ?{2}",
      kLineCents, conditions, values.size());
  return read_rows(db, sql, values, [](const db::Row& row) -> Result<json::Value> {
    json::Object out;
    out.set("product_id", TRY(db::read_json_column(row, 0, db::ColumnKind::OptionalInt64)));
    out.set("barcode", TRY(db::read_json_column(row, 1, db::ColumnKind::OptionalText)));
    // A line sold without a name whose product is gone has no name at all.
    out.set("name", TRY(db::read_json_column(row, 2, db::ColumnKind::OptionalText)));
    out.set("category", TRY(db::read_json_column(row, 3, db::ColumnKind::OptionalText)));
    out.set("quantity_sold", json::Value(TRY(row.get_int64(4))));
    out.set("revenue", amount_of_cents(TRY(row.get_int64(5))));
    out.set("transactions", json::Value(TRY(row.get_int64(6))));
    out.set("first_sale_at", TRY(db::read_json_column(row, 7, db::ColumnKind::OptionalText)));
    out.set("last_sale_at", TRY(db::read_json_column(row, 8, db::ColumnKind::OptionalText)));
    return json::Value(std::move(out));
  });
}

Result<json::Value> query_customer_analytics(const db::Database& db, std::string_view start, std::string_view end) {
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  const std::int64_t with_sales = TRY(db::query_row(
      connection,
      fmt::format("SELECT COUNT(DISTINCT s.customer_id) FROM sales s WHERE {} AND {}", kPaidInPeriod, kKnownCustomer),
      {start, end}, db::read_int64));
  const std::int64_t new_customers = TRY(db::query_row(
      connection,
      fmt::format("SELECT COUNT(*) FROM (SELECT s.customer_id, MIN(datetime(s.timestamp)) AS first_sale FROM sales s "
                  "WHERE s.payment_status = 'paid' AND {} GROUP BY s.customer_id) "
                  "WHERE first_sale >= datetime(?1) AND first_sale < datetime(?2)",
                  kKnownCustomer),
      {start, end}, db::read_int64));
  const std::int64_t repeat_customers = TRY(db::query_row(
      connection,
      fmt::format("SELECT COUNT(DISTINCT s.customer_id) FROM sales s WHERE {} AND {} AND EXISTS (SELECT 1 FROM sales "
                  "prior WHERE prior.payment_status = 'paid' AND prior.customer_id = s.customer_id "
                  "AND datetime(prior.timestamp) < datetime(?1))",
                  kPaidInPeriod, kKnownCustomer),
      {start, end}, db::read_int64));
  const auto average_cents = TRY(db::query_row(
      connection,
      fmt::format("SELECT AVG(customer_cents) FROM (SELECT s.customer_id, SUM({}) AS customer_cents FROM sales s "
                  "WHERE {} AND {} GROUP BY s.customer_id)",
                  kSaleCents, kPaidInPeriod, kKnownCustomer),
      {start, end}, [](const db::Row& row) { return row.get_optional_double(0); }));

  json::Object out;
  out.set("customers_with_sales", json::Value(with_sales));
  out.set("new_customers", json::Value(new_customers));
  out.set("repeat_customers", json::Value(repeat_customers));
  out.set("repeat_purchase_rate_percent",
          json::Value(with_sales > 0 ? static_cast<double>(repeat_customers) / static_cast<double>(with_sales) * 100.0
                                     : 0.0));
  out.set("average_customer_revenue",
          json::Value(with_sales > 0 && average_cents
                          ? db::cents_to_amount(db::round_half_away_saturating(*average_cents))
                          : 0.0));
  return json::Value(std::move(out));
}

Result<std::vector<json::Value>> query_sell_through_rates(const db::Database& db, std::string_view start,
                                                          std::string_view end, std::int64_t limit,
                                                          const std::optional<std::string>& category) {
  std::vector<db::SqlValue> values{std::string(start), std::string(end)};
  std::string conditions = fmt::format("{} AND {}", kPaidInPeriod, kVisibleLine);
  if (const auto wanted = filter_text(category)) {
    values.emplace_back(*wanted);
    conditions += fmt::format(" AND p.category = ?{}", values.size());
  }
  values.emplace_back(clamp_analytics_limit(limit));
  const std::string sql = fmt::format(
      "WITH sold AS (SELECT si.product_id, SUM(si.quantity) AS qty_sold FROM sale_items si "
      "JOIN sales s ON si.sale_id = s.id JOIN products p ON p.id = si.product_id WHERE {} GROUP BY si.product_id) "
      "SELECT p.id, p.barcode, p.name, p.category, p.stock_quantity, COALESCE(sold.qty_sold, 0), "
      "CASE WHEN p.stock_quantity > 0 THEN CAST(COALESCE(sold.qty_sold, 0) AS REAL) / p.stock_quantity ELSE NULL END "
      "FROM products p LEFT JOIN sold ON sold.product_id = p.id "
      "WHERE COALESCE(sold.qty_sold, 0) > 0 OR p.stock_quantity > 0 "
      "ORDER BY COALESCE(sold.qty_sold, 0) DESC, p.name ASC LIMIT ?{}",
      conditions, values.size());
  return read_rows(db, sql, values, [](const db::Row& row) -> Result<json::Value> {
    json::Object out;
    out.set("product_id", json::Value(TRY(row.get_int64(0))));
    out.set("barcode", json::Value(TRY(row.get_text(1))));
    out.set("name", json::Value(TRY(row.get_text(2))));
    out.set("category", TRY(db::read_json_column(row, 3, db::ColumnKind::OptionalText)));
    out.set("stock_on_hand", json::Value(TRY(row.get_int64(4))));
    out.set("units_sold", json::Value(TRY(row.get_int64(5))));
    out.set("sell_through_rate", TRY(db::read_json_column(row, 6, db::ColumnKind::OptionalReal)));
    return json::Value(std::move(out));
  });
}

Result<std::vector<json::Value>> query_void_discount_by_staff(const db::Database& db, std::string_view start,
                                                              std::string_view end, std::int64_t limit) {
  const std::string voided =
      "(CASE WHEN EXISTS (SELECT 1 FROM sale_items v WHERE v.sale_id = s.id AND v.item_status = 'voided') "
      "THEN 1 ELSE 0 END)";
  const std::string sql = fmt::format(
      "SELECT COALESCE(u.id, 0), COALESCE(u.name, 'Unattributed'), SUM(CASE WHEN {0} > 0 THEN 1 ELSE 0 END), "
      "SUM({0}), SUM({1}) FROM sales s LEFT JOIN users u ON u.id = s.cashier_id WHERE {2} "
      "GROUP BY COALESCE(u.id, 0), COALESCE(u.name, 'Unattributed') HAVING SUM({0}) > 0 OR SUM({1}) > 0 "
      "ORDER BY SUM({0}) DESC LIMIT ?3",
      kDiscountCents, voided, kPaidInPeriod);
  return read_rows(db, sql, {std::string(start), std::string(end), clamp_analytics_limit(limit)},
                   [](const db::Row& row) -> Result<json::Value> {
                     json::Object out;
                     out.set("staff_id", json::Value(TRY(row.get_int64(0))));
                     out.set("staff_name", json::Value(TRY(row.get_text(1))));
                     out.set("discounted_sales", json::Value(TRY(row.get_int64(2))));
                     out.set("discount_total", amount_of_cents(TRY(row.get_int64(3))));
                     out.set("sales_with_voided_items", json::Value(TRY(row.get_int64(4))));
                     return json::Value(std::move(out));
                   });
}

Result<std::vector<json::Value>> query_payment_method_breakdown(const db::Database& db, std::string_view start,
                                                                std::string_view end) {
  const std::string sql = fmt::format(
      "SELECT COALESCE(NULLIF(TRIM(s.payment_method), ''), 'unknown') AS method, COUNT(*), SUM({0}) "
      "FROM sales s WHERE {1} GROUP BY method ORDER BY SUM({0}) DESC",
      kSaleCents, kPaidInPeriod);
  return read_rows(db, sql, {std::string(start), std::string(end)}, [](const db::Row& row) -> Result<json::Value> {
    json::Object out;
    out.set("payment_method", json::Value(TRY(row.get_text(0))));
    out.set("transactions", json::Value(TRY(row.get_int64(1))));
    out.set("revenue", amount_of_cents(TRY(row.get_int64(2))));
    return json::Value(std::move(out));
  });
}

Result<TodaySalesTotals> sum_sales_totals(db::Connection& connection) {
  return db::query_row(
      connection,
      "SELECT COALESCE(SUM(CASE WHEN total_amount_cents != 0 THEN total_amount_cents "
      "ELSE CAST(ROUND(total_amount * 100) AS INTEGER) END), 0) / 100.0, COUNT(*) "
      "FROM sales WHERE payment_status='paid' AND DATE(timestamp)=DATE('now')",
      {}, [](const db::Row& row) -> Result<TodaySalesTotals> {
        return TodaySalesTotals{TRY(row.get_double(0)), TRY(row.get_int64(1))};
      });
}

}  // namespace pos::sales
