#include "sales/sale_pages_store.hpp"

#include <utility>

#include "catalog/product_filter.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "sales/sale_rows.hpp"

namespace pos::sales {
namespace {

std::string placeholder(std::size_t number) {
  std::string text = "?";
  text += std::to_string(number);
  return text;
}

// The WHERE clause of a history page and its totals, with its parameters in
// placeholder order. Input reaches the statement only as bound values.
struct FilterSql {
  std::string where = "payment_status = 'paid'";
  std::vector<db::SqlValue> values;

  std::string next_placeholder() const { return placeholder(values.size() + 1); }
  // "<head>?N" bound to `value`.
  void add(std::string_view head, db::SqlValue value) {
    where += " AND ";
    where += head;
    where += next_placeholder();
    values.push_back(std::move(value));
  }
  std::vector<db::Param> params() const { return {values.begin(), values.end()}; }
};

bool is_blank(const std::optional<std::string>& text) { return !text || db::trim_unicode(*text).empty(); }

FilterSql build_filter(const SalesFilter& filter) {
  FilterSql sql;
  if (!is_blank(filter.date_from)) sql.add("timestamp >= ", catalog::normalize_timestamp_text(*filter.date_from));
  if (!is_blank(filter.date_to)) sql.add("timestamp < ", catalog::normalize_timestamp_text(*filter.date_to));
  if (filter.search && !filter.search->empty()) {
    // One parameter serves all eight comparisons.
    const auto n = sql.next_placeholder();
    sql.where += " AND (CAST(id AS TEXT) LIKE " + n + " OR device_id LIKE " + n + " OR CAST(total_amount AS TEXT) LIKE " +
                 n + " OR timestamp LIKE " + n +
                 " OR EXISTS (SELECT 1 FROM sale_items si WHERE si.sale_id = sales.id AND (si.barcode LIKE " + n +
                 " OR si.product_name LIKE " + n + " OR si.imei LIKE " + n + " OR si.serial_number LIKE " + n + ")))";
    sql.values.emplace_back("%" + *filter.search + "%");
  }
  if (filter.cashier_id) sql.add("cashier_id = ", *filter.cashier_id);
  return sql;
}

template <class Reader>
auto gather(db::Connection& connection, std::string_view sql, std::span<const db::Param> params, Reader reader)
    -> Result<std::vector<db::ReaderValue<Reader>>> {
  std::vector<db::ReaderValue<Reader>> rows;
  TRY(db::for_each_row(connection, sql, params, [&](const db::Row& row) -> Result<void> {
    rows.push_back(TRY(reader(row)));
    return {};
  }));
  return rows;
}

template <class Reader>
auto query_one(db::Connection& connection, std::string_view sql, std::span<const db::Param> params, Reader reader)
    -> Result<db::ReaderValue<Reader>> {
  auto statement = TRY(db::conn_prepare_cached(connection, sql));
  return db::query_row(statement, params, reader);
}

}  // namespace

Result<SalesPage> db_get_sales_page(db::Database& db, std::int64_t offset, std::int64_t limit,
                                    const SalesFilter& filter, std::string_view sort_dir) {
  const auto where = build_filter(filter);
  auto params = where.params();
  const std::string_view direction = sort_dir == "asc" ? "ASC" : "DESC";
  const auto limit_placeholder = placeholder(params.size() + 1);
  const auto offset_placeholder = placeholder(params.size() + 2);
  const auto count_sql = "SELECT COUNT(*) FROM sales WHERE " + where.where;
  const auto page_sql = "SELECT " + std::string(kSalePageColumns) + " FROM sales WHERE " + where.where +
                        " ORDER BY timestamp " + std::string(direction) + ", id " + std::string(direction) +
                        " LIMIT " + limit_placeholder + " OFFSET " + offset_placeholder;

  auto guard = TRY(db.conn());
  SalesPage page;
  page.total = TRY(query_one(*guard, count_sql, params, db::read_int64));
  params.emplace_back(limit);
  params.emplace_back(offset);
  page.sales = TRY(gather(*guard, page_sql, params, read_sale_page_row));
  return page;
}

Result<SalesTotals> db_get_sales_page_stats(db::Database& db, const SalesFilter& filter) {
  const auto where = build_filter(filter);
  const auto params = where.params();
  const auto sql = "SELECT COUNT(*), COALESCE(SUM(" POS_SALE_ZERO_FORM_CENTS("total_amount") "), 0), "
                   "COALESCE(SUM(items_count), 0) FROM sales WHERE " +
                   where.where;
  auto guard = TRY(db.conn());
  return query_one(*guard, sql, params, [](const db::Row& row) -> Result<SalesTotals> {
    return SalesTotals{.total_sales = TRY(row.get_int64(0)),
                       .total_revenue = db::cents_to_amount(TRY(row.get_int64(1))),
                       .total_items = TRY(row.get_int64(2))};
  });
}

Result<std::vector<SaleRecord>> db_get_all_sales(db::Connection& connection) {
  static const std::string sql =
      "SELECT " + std::string(kSalePageColumns) + " FROM sales WHERE payment_status = 'paid' ORDER BY timestamp DESC, id DESC";
  return gather(connection, sql, {}, read_sale_page_row);
}

Result<std::vector<SaleRecord>> db_get_all_sales(db::Database& db) {
  auto guard = TRY(db.conn());
  return db_get_all_sales(*guard);
}

Result<std::vector<SaleRecord>> db_get_all_sales_full(db::Database& db, std::int64_t count) {
  static const std::string sql = "SELECT " + std::string(kSaleFullColumns) +
                                 " FROM sales WHERE payment_status = 'paid' ORDER BY timestamp DESC, id DESC LIMIT ?1";
  auto guard = TRY(db.conn());
  const db::Param params[] = {count};
  return gather(*guard, sql, params, read_sale_full_row);
}

Result<std::vector<checkout::SaleItem>> db_get_sale_items(db::Connection& connection, std::int64_t sale_id) {
  static const std::string sql = "SELECT " + std::string(kSaleItemColumns) + " FROM sale_items si" +
                                 std::string(kSaleItemJoins) + " WHERE si.sale_id = ?1 ORDER BY si.id";
  const db::Param params[] = {sale_id};
  return gather(connection, sql, params, read_sale_item_row);
}

Result<std::vector<checkout::SaleItem>> db_get_sale_items(db::Database& db, std::int64_t sale_id) {
  auto guard = TRY(db.conn());
  return db_get_sale_items(*guard, sale_id);
}

Result<std::optional<checkout::SaleTaxSnapshot>> db_get_sale_tax_snapshot(db::Database& db, std::int64_t sale_id) {
  auto guard = TRY(db.conn());
  auto summary = TRY(db::query_optional_row(*guard, kSaleTaxSummaryQuery, {sale_id}, read_sale_tax_summary_row));
  if (!summary) return std::optional<checkout::SaleTaxSnapshot>();
  summary->lines = TRY(db::query_rows(*guard, kSaleTaxLinesQuery, {sale_id}, read_sale_tax_line_row));
  return summary;
}

}  // namespace pos::sales
