#include "catalog/product_economics_store.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "catalog/product_analytics_store.hpp"
#include "catalog/product_row.hpp"
#include "db/row_reading.hpp"
#include "db/value_helpers.hpp"

namespace pos::catalog {
namespace {

// sold: the counted lines per product (paid sales, lines not voided, in the
// period; ?1 days, 0 for all time). econ: every product with its sales and
// supplier. calc: the derived figures, all in integer cents but the margin
// and the turnover.
constexpr std::string_view kCommonSql =
    "WITH sold AS (SELECT si.product_id AS product_id, COALESCE(SUM(si.quantity), 0) AS qty_sold, "
    "COALESCE(SUM(" POS_SALE_LINE_SUBTOTAL_CENTS_SQL "), 0) AS revenue_cents "
    "FROM sale_items si JOIN sales s ON si.sale_id = s.id "
    "WHERE s.payment_status = 'paid' AND COALESCE(si.item_status, '') <> 'voided' "
    "AND (?1 = 0 OR s.timestamp >= datetime('now', '-' || ?1 || ' days')) GROUP BY si.product_id), "
    "econ AS (SELECT p.id AS id, p.barcode AS barcode, p.name AS name, COALESCE(p.category, '') AS category, "
    "COALESCE(p.brand, '') AS brand, p.supplier_id AS supplier_id, COALESCE(sup.name, '') AS supplier_name, "
    "(" POS_PRODUCT_PRICE_CENTS_SQL ") AS price_cents, COALESCE(" POS_PRODUCT_COST_CENTS_SQL ", 0) AS cost_cents, "
    "p.stock_quantity AS stock_quantity, COALESCE(sold.qty_sold, 0) AS qty_sold, "
    "COALESCE(sold.revenue_cents, 0) AS revenue_cents "
    "FROM products p LEFT JOIN sold ON sold.product_id = p.id LEFT JOIN suppliers sup ON sup.id = p.supplier_id), "
    "calc AS (SELECT *, (CASE WHEN cost_cents > 0 THEN price_cents - cost_cents ELSE 0 END) AS unit_profit_cents, "
    "(CASE WHEN cost_cents > 0 AND price_cents > 0 THEN (price_cents - cost_cents) * 100.0 / price_cents ELSE 0 END) "
    "AS margin, (CASE WHEN cost_cents > 0 THEN (price_cents - cost_cents) * qty_sold ELSE 0 END) "
    "AS realized_profit_cents, (cost_cents * MAX(0, stock_quantity)) AS capital_locked_cents, "
    "(CASE WHEN price_cents > 0 AND stock_quantity > 0 THEN revenue_cents * 1.0 / (price_cents * stock_quantity) "
    "ELSE 0 END) AS turnover FROM econ)";

// ?2 the search pattern (empty for none), ?3 the category (empty for all).
constexpr std::string_view kFilterSql =
    " FROM calc WHERE (?2 = '' OR LOWER(name) LIKE ?2 OR LOWER(barcode) LIKE ?2 OR LOWER(brand) LIKE ?2 "
    "OR LOWER(category) LIKE ?2 OR LOWER(supplier_name) LIKE ?2) AND (?3 = '' OR category = ?3)";

constexpr std::string_view kAggregatesSql =
    " SELECT COUNT(*), COALESCE(SUM(revenue_cents), 0), COALESCE(SUM(realized_profit_cents), 0), "
    "COALESCE(SUM(capital_locked_cents), 0)";
constexpr std::string_view kCatalogRevenueSql = " SELECT COALESCE(SUM(revenue_cents), 0) FROM calc";
constexpr std::string_view kRowColumnsSql =
    " SELECT id, barcode, name, category, brand, supplier_id, price_cents, cost_cents, stock_quantity, qty_sold, "
    "revenue_cents, unit_profit_cents, margin, realized_profit_cents, capital_locked_cents, supplier_name";

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kViewConditions{{
    {"slow", "stock_quantity > 0 AND turnover < 0.2"},
    {"margin", "cost_cents > 0 AND margin >= 30"},
    {"low-margin", "cost_cents > 0 AND margin >= 0 AND margin < 15"},
    {"negative", "cost_cents > 0 AND margin < 0"},
    {"profit", "realized_profit_cents > 0"},
    {"capital", "capital_locked_cents > 0"},
    {"no-sales", "qty_sold = 0 AND stock_quantity > 0"},
    {"missing-cost", "cost_cents <= 0"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kSortColumns{{
    {"name", "name"},
    {"stock", "stock_quantity"},
    {"profit", "realized_profit_cents"},
    {"margin", "margin"},
    {"capital", "capital_locked_cents"},
}};

// The view's condition, or none for "all" and any text not in the table. A
// fast mover sold at least a quarter of the period's days in units (never
// fewer than 5), or turned its stock over once.
std::optional<std::string> view_condition(std::string_view view, std::int32_t days) {
  if (view == "fast") {
    const std::int32_t threshold = std::max(5, days / 4);
    return "(qty_sold >= " + std::to_string(threshold) + " OR turnover >= 1)";
  }
  for (const auto& [name, condition] : kViewConditions)
    if (view == name) return std::string(condition);
  return std::nullopt;
}

std::string_view sort_column(std::string_view field) {
  for (const auto& [name, column] : kSortColumns)
    if (field == name) return column;
  return "revenue_cents";
}

std::string_view sort_direction(std::string_view dir) {
  const bool asc = dir.size() == 3 && (dir[0] | 0x20) == 'a' && (dir[1] | 0x20) == 's' && (dir[2] | 0x20) == 'c';
  return asc ? "ASC" : "DESC";
}

std::string unicode_lower(std::string_view text) {
  auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  std::string out;
  unicode.toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string search_pattern(std::string_view search) {
  const auto trimmed = db::trim_unicode(search);
  if (trimmed.empty()) return {};
  return "%" + unicode_lower(trimmed) + "%";
}

// A page far past the end asks for an offset beyond any table rather than
// one that wraps round to the first rows.
std::int64_t page_offset(std::int64_t page, std::int64_t page_size) {
  std::int64_t offset = 0;
  if (__builtin_mul_overflow(page - 1, page_size, &offset)) return std::numeric_limits<std::int64_t>::max();
  return offset;
}

struct Aggregates {
  std::int64_t total = 0;
  std::int64_t revenue_cents = 0;
  std::int64_t profit_cents = 0;
  std::int64_t capital_cents = 0;
};

Result<Aggregates> read_aggregates(const db::Row& row) {
  return Aggregates{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2)), TRY(row.get_int64(3))};
}

}  // namespace

Result<json::Value> product_economics_row(const db::Row& row, double catalog_revenue) {
  const double price = db::cents_to_amount(TRY(row.get_int64(6)));
  const std::int64_t cost_cents = TRY(row.get_int64(7));
  const std::int64_t stock = TRY(row.get_int64(8));
  const double revenue = db::cents_to_amount(TRY(row.get_int64(10)));
  const double unit_profit = db::cents_to_amount(TRY(row.get_int64(11)));

  json::Object out;
  out.set("id", TRY(row.get_int64(0)));
  out.set("barcode", TRY(row.get_text(1)));
  out.set("name", TRY(row.get_text(2)));
  out.set("category", TRY(row.get_text(3)));
  out.set("brand", TRY(row.get_text(4)));
  const auto supplier_id = TRY(row.get_optional_int64(5));
  out.set("supplier_id", supplier_id ? json::Value(*supplier_id) : json::Value());
  out.set("qty_sold", TRY(row.get_int64(9)));
  out.set("margin", TRY(row.get_double(12)));
  out.set("realized_profit", db::cents_to_amount(TRY(row.get_int64(13))));
  out.set("capital_locked", db::cents_to_amount(TRY(row.get_int64(14))));
  out.set("supplier_name", TRY(row.get_text(15)));

  const double positive_stock = stock >= 1 ? static_cast<double>(stock) : 0.0;
  const double inventory_value = price * positive_stock;
  out.set("price", price);
  out.set("cost_price", cost_cents > 0 ? json::Value(db::cents_to_amount(cost_cents)) : json::Value());
  out.set("has_cost", cost_cents > 0);
  out.set("stock_quantity", stock);
  out.set("revenue", revenue);
  out.set("unit_profit", unit_profit);
  out.set("inventory_value", inventory_value);
  out.set("potential_profit", unit_profit * positive_stock);
  out.set("turnover_rate", inventory_value > 0.0 ? revenue / inventory_value : 0.0);
  out.set("contribution", catalog_revenue > 0.0 ? revenue / catalog_revenue * 100.0 : 0.0);
  return json::Value(std::move(out));
}

Result<json::Value> db_list_product_economics(db::Database& db, const ProductEconomicsQuery& query) {
  const std::int32_t days = std::max(query.days, 0);
  const std::int64_t page_size = std::clamp<std::int64_t>(query.page_size, 1, 200);
  const std::int64_t page = std::max<std::int64_t>(query.page, 1);
  const std::int64_t offset = page_offset(page, page_size);
  const std::string pattern = search_pattern(query.search);

  std::string filter(kFilterSql);
  if (auto condition = view_condition(query.view, days)) filter += " AND " + *condition;

  const std::string aggregates_sql = std::string(kCommonSql) + std::string(kAggregatesSql) + filter;
  const std::string catalog_sql = std::string(kCommonSql) + std::string(kCatalogRevenueSql);
  std::string rows_sql = std::string(kCommonSql) + std::string(kRowColumnsSql) + filter;
  rows_sql += " ORDER BY ";
  rows_sql += sort_column(query.sort_field);
  rows_sql += ' ';
  rows_sql += sort_direction(query.sort_dir);
  rows_sql += ", name ASC LIMIT " + std::to_string(page_size) + " OFFSET " + std::to_string(offset);

  auto guard = TRY(db.conn());
  const auto sums = TRY(db::query_row(*guard, aggregates_sql, {days, pattern, query.category}, read_aggregates));
  const double catalog_revenue =
      db::cents_to_amount(TRY(db::query_row(*guard, catalog_sql, {days}, db::read_int64)));
  json::Array rows;
  TRY(db::for_each_row(*guard, rows_sql,
                       db::Statement::as_span({days, pattern, query.category}),
                       [&](const db::Row& row) -> Result<void> {
                         rows.push_back(TRY(product_economics_row(row, catalog_revenue)));
                         return {};
                       }));

  json::Object answer;
  answer.set("rows", json::Value(std::move(rows)));
  answer.set("total", sums.total);
  answer.set("page", page);
  answer.set("page_size", page_size);
  answer.set("aggregates", json::Value::object({
                               {"catalog_revenue", catalog_revenue},
                               {"filtered_revenue", db::cents_to_amount(sums.revenue_cents)},
                               {"filtered_profit", db::cents_to_amount(sums.profit_cents)},
                               {"filtered_capital", db::cents_to_amount(sums.capital_cents)},
                           }));
  return json::Value(std::move(answer));
}

}  // namespace pos::catalog
