#include "customers/voucher_store.hpp"

#include <fmt/format.h>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"

namespace pos::customers {
namespace {

constexpr std::string_view kCodeColumns =
    "SELECT id, product_id, code, serial, face_value_cents, expires_at, status, sold_sale_id, sold_sale_item_id, "
    "sold_at, sold_by, batch_id, created_at, notes FROM voucher_codes ";

Result<VoucherCode> read_voucher_code_row(const db::Row& row) {
  VoucherCode code;
  code.id = TRY(row.get_int64(0));
  code.product_id = TRY(row.get_int64(1));
  code.code = TRY(row.get_text(2));
  code.serial = TRY(row.get_optional_text(3));
  code.face_value_cents = TRY(row.get_int64(4));
  code.expires_at = TRY(row.get_optional_text(5));
  code.status = TRY(row.get_text(6));
  code.sold_sale_id = TRY(row.get_optional_int64(7));
  code.sold_sale_item_id = TRY(row.get_optional_int64(8));
  code.sold_at = TRY(row.get_optional_text(9));
  code.sold_by = TRY(row.get_optional_int64(10));
  code.batch_id = TRY(row.get_optional_int64(11));
  code.created_at = TRY(row.get_optional_text(12));
  code.notes = TRY(row.get_optional_text(13));
  return code;
}

std::unexpected<Error> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

}  // namespace

Result<std::int64_t> voucher_import(db::Database& db, const VoucherImportInput& input,
                                    std::optional<std::int64_t> imported_by) {
  if (input.codes.empty()) return refuse("voucher import requires at least one code");
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  const auto type = TRY(db::query_optional_row(connection, "SELECT product_type FROM products WHERE id = ?1",
                                               {input.product_id}, db::read_optional_text));
  if (!type || !*type) return refuse(fmt::format("product {} not found", input.product_id));
  TRY(db::conn_execute(connection,
                       "UPDATE products SET product_type = 'prepaid_voucher' WHERE id = ?1 AND product_type <> "
                       "'prepaid_voucher'",
                       {input.product_id}));
  TRY(db::conn_execute(connection,
                       "INSERT INTO voucher_batches (product_id, label, qty_imported, cost_per_unit_cents, source, "
                       "imported_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       {input.product_id, input.label, static_cast<std::int64_t>(input.codes.size()),
                        input.cost_per_unit_cents, input.source, imported_by}));
  const auto batch_id = db::last_insert_rowid(connection);
  std::int64_t added = 0;
  for (const auto& entry : input.codes) {
    const auto code = db::trim_unicode(entry.code);
    if (code.empty()) continue;
    added += TRY(db::conn_execute(connection,
                                  "INSERT OR IGNORE INTO voucher_codes (product_id, code, serial, face_value_cents, "
                                  "expires_at, status, batch_id) VALUES (?1, ?2, ?3, ?4, ?5, 'available', ?6)",
                                  {input.product_id, code, entry.serial, entry.face_value_cents, entry.expires_at,
                                   batch_id}));
  }
  TRY(db::conn_execute(connection, "UPDATE voucher_batches SET qty_imported = ?1 WHERE id = ?2", {added, batch_id}));
  TRY(tx.commit());
  return added;
}

Result<VoucherStockSummary> voucher_stats(db::Database& db, std::int64_t product_id) {
  auto guard = TRY(db.conn());
  return db::query_row(*guard,
                       "SELECT COUNT(*), COALESCE(SUM(CASE WHEN status = 'available' THEN 1 ELSE 0 END), 0), "
                       "COALESCE(SUM(CASE WHEN status = 'sold' THEN 1 ELSE 0 END), 0), "
                       "COALESCE(SUM(CASE WHEN status = 'voided' THEN 1 ELSE 0 END), 0), "
                       "COALESCE(SUM(CASE WHEN status = 'expired' THEN 1 ELSE 0 END), 0) "
                       "FROM voucher_codes WHERE product_id = ?1",
                       {product_id}, [product_id](const db::Row& row) -> Result<VoucherStockSummary> {
                         return VoucherStockSummary{product_id,          TRY(row.get_int64(0)), TRY(row.get_int64(1)),
                                                    TRY(row.get_int64(2)), TRY(row.get_int64(3)),
                                                    TRY(row.get_int64(4))};
                       });
}

Result<void> voucher_void(db::Database& db, std::int64_t code_id, const std::optional<std::string>& reason) {
  auto guard = TRY(db.conn());
  const auto changed = TRY(db::conn_execute(*guard,
                                            "UPDATE voucher_codes SET status = 'voided', notes = COALESCE(notes,'') "
                                            "|| ' [voided: ' || COALESCE(?1,'') || ']' WHERE id = ?2 AND status = "
                                            "'available'",
                                            {reason, code_id}));
  if (changed == 1) return {};
  const auto status = TRY(db::query_row(*guard, "SELECT status FROM voucher_codes WHERE id = ?1", {code_id},
                                        db::read_text));
  return refuse(fmt::format("Voucher code is not available (status: {})", status));
}

Result<std::vector<VoucherCode>> voucher_list_for_product(db::Database& db, std::int64_t product_id,
                                                          const std::optional<std::string>& status_filter,
                                                          std::int64_t limit) {
  if (limit < 1) limit = 500;
  if (limit > 5000) limit = 5000;
  auto guard = TRY(db.conn());
  if (status_filter && !status_filter->empty())
    return db::query_rows(*guard,
                          std::string(kCodeColumns) + "WHERE product_id = ?1 AND status = ?2 ORDER BY id DESC LIMIT ?3",
                          {product_id, *status_filter, limit}, read_voucher_code_row);
  return db::query_rows(*guard, std::string(kCodeColumns) + "WHERE product_id = ?1 ORDER BY id DESC LIMIT ?2",
                        {product_id, limit}, read_voucher_code_row);
}

Result<std::vector<VoucherCode>> voucher_get_for_sale(db::Database& db, std::int64_t sale_id) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, std::string(kCodeColumns) + "WHERE sold_sale_id = ?1 ORDER BY id ASC", {sale_id},
                        read_voucher_code_row);
}

}  // namespace pos::customers
