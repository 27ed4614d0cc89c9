#include "stock/stock_level_store.hpp"

#include "catalog/product_row.hpp"
#include "db/statement.hpp"
#include "stock/stock_level_clock.hpp"

namespace pos::stock {
namespace {

constexpr std::int64_t kNeverSoldDays = 9999;

}  // namespace

Result<std::vector<catalog::Product>> db_get_low_stock_products(db::Database& db) {
  auto c = TRY(db.conn());
  return db::query_rows(*c, POS_PRODUCT_SELECT_SQL "FROM products WHERE stock_quantity <= min_stock ORDER BY stock_quantity",
                        {}, catalog::read_product_list_row);
}

std::int64_t days_since_sale(std::string_view last_sale, std::chrono::system_clock::time_point now) {
  const auto sold = parse_sale_time(last_sale).value_or(now);
  return std::chrono::duration_cast<std::chrono::seconds>(now - sold).count() / 86'400;
}

Result<json::Value> db_list_dead_stock(db::Database& db, std::int64_t days, std::chrono::system_clock::time_point now) {
  const auto cutoff = TRY(dead_stock_cutoff(now, days));
  auto c = TRY(db.conn());
  json::Array products;
  TRY(db::for_each_row(
      *c,
      "SELECT p.id, p.barcode, p.name, p.category, p.stock_quantity, p.cost_price, "
      "COALESCE(MAX(s.timestamp), '') as last_sale_date "
      "FROM products p LEFT JOIN sale_items si ON si.barcode = p.barcode LEFT JOIN sales s ON s.id = si.sale_id "
      "WHERE p.stock_quantity > 0 "
      "GROUP BY p.id, p.barcode, p.name, p.category, p.stock_quantity, p.cost_price "
      // A time stored with "T" between date and time is compared as the
      // same moment written with a blank, like the cut-off.
      "HAVING last_sale_date = '' OR REPLACE(last_sale_date, 'T', ' ') < ?1 "
      "ORDER BY last_sale_date ASC, p.name ASC",
      db::Statement::as_span({cutoff}), [&](const db::Row& row) -> Result<void> {
        const auto stock = TRY(row.get_int32(4));
        const auto cost_price = TRY(row.get_optional_double(5));
        const auto last_sale = TRY(row.get_text(6));
        json::Object product;
        product.set("id", TRY(row.get_int64(0)));
        product.set("barcode", TRY(row.get_text(1)));
        product.set("name", TRY(row.get_text(2)));
        product.set("category", TRY(row.get_text(3)));
        product.set("stock_quantity", stock);
        product.set("cost_value", cost_price.value_or(0.0) * static_cast<double>(stock));
        product.set("last_sale_date", last_sale.empty() ? std::string("Never") : last_sale);
        product.set("days_since", last_sale.empty() ? kNeverSoldDays : days_since_sale(last_sale, now));
        products.push_back(json::Value(std::move(product)));
        return {};
      }));
  return json::Value(std::move(products));
}

}  // namespace pos::stock
