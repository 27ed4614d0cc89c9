#include "purchasing/purchase_history_store.hpp"

#include <algorithm>
#include <string>

#include "db/db_error.hpp"
#include "db/schema_probe.hpp"
#include "db/statement.hpp"

namespace pos::purchasing {
namespace {

constexpr std::int64_t kMaxHistorySales = 100;

Result<sales::SaleBrief> read_supplier_sale_row(const db::Row& row) {
  sales::SaleBrief sale;
  sale.sale_id = TRY(row.get_int64(0));
  sale.timestamp = TRY(row.get_text(1));
  sale.total_amount = static_cast<double>(TRY(row.get_int64(2))) / 100.0;
  sale.items_count = TRY(row.get_int32(3));
  sale.payment_method = TRY(row.get_optional_text(4));
  // A discount that does not read as whole cents (none stored) is absent
  // rather than a failure of the whole history.
  if (auto discount = row.get_int64(5)) sale.discount_amount = static_cast<double>(*discount) / 100.0;
  return sale;
}

Result<sales::SaleLineBrief> read_supplier_sale_item_row(const db::Row& row) {
  sales::SaleLineBrief line;
  line.product_name = TRY(row.get_text(0));
  line.quantity = TRY(row.get_int32(1));
  line.unit_price = static_cast<double>(TRY(row.get_int64(2))) / 100.0;
  line.subtotal = static_cast<double>(TRY(row.get_int64(3))) / 100.0;
  return line;
}

}  // namespace

Result<void> db_link_sale_to_supplier(db::Database& db, std::int64_t sale_id, std::int64_t supplier_id) {
  if (supplier_id < 1) return db::sql_invalid_input_error_copy("supplier_id is required");
  auto guard = TRY(db.conn());
  if (!TRY(db::column_exists(*guard, "sales", "supplier_id"))) return {};
  const auto in_use = TRY(db::query_optional_row(
      *guard, "SELECT 1 FROM suppliers WHERE id = ?1 AND deleted_at IS NULL LIMIT 1", {supplier_id}, db::read_int64));
  if (!in_use)
    return std::unexpected(db::invalid_parameter_error("Supplier #" + std::to_string(supplier_id) + " not found"));
  const auto changed = TRY(db::conn_execute(
      *guard, "UPDATE sales SET supplier_id = ?1, customer_id = NULL WHERE id = ?2", {supplier_id, sale_id}));
  if (changed == 0) return std::unexpected(db::invalid_parameter_error("Sale #" + std::to_string(sale_id) + " not found"));
  return {};
}

Result<std::vector<sales::SaleBrief>> db_get_supplier_purchase_history(db::Database& db, std::int64_t supplier_id,
                                                                       std::int64_t limit) {
  if (supplier_id < 1) return std::vector<sales::SaleBrief>{};
  limit = std::clamp<std::int64_t>(limit, 1, kMaxHistorySales);
  auto guard = TRY(db.conn());
  if (!TRY(db::column_exists(*guard, "sales", "supplier_id"))) return std::vector<sales::SaleBrief>{};
  auto sales_found = TRY(db::query_rows(
      *guard,
      "SELECT id, timestamp, "
      "CASE WHEN total_amount_cents != 0 OR total_amount = 0 THEN total_amount_cents "
      "ELSE CAST(ROUND(total_amount * 100) AS INTEGER) END, items_count, payment_method, "
      "CASE WHEN discount_amount_cents != 0 OR discount_amount = 0 THEN discount_amount_cents "
      "ELSE CAST(ROUND(discount_amount * 100) AS INTEGER) END "
      "FROM sales WHERE supplier_id = ?1 AND COALESCE(payment_status, 'paid') = 'paid' "
      "ORDER BY timestamp DESC LIMIT ?2",
      {supplier_id, limit}, read_supplier_sale_row));
  for (auto& sale : sales_found) {
    sale.items = TRY(db::query_rows(
        *guard,
        "SELECT product_name, quantity, "
        "CASE WHEN unit_price_cents != 0 OR unit_price = 0 THEN unit_price_cents "
        "ELSE CAST(ROUND(unit_price * 100) AS INTEGER) END, "
        "CASE WHEN subtotal_cents != 0 OR subtotal = 0 THEN subtotal_cents "
        "ELSE CAST(ROUND(subtotal * 100) AS INTEGER) END "
        "FROM sale_items WHERE sale_id = ?1 ORDER BY id ASC LIMIT 12",
        {sale.sale_id}, read_supplier_sale_item_row));
  }
  return sales_found;
}

}  // namespace pos::purchasing
