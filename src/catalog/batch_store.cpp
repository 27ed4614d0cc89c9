#include "catalog/batch_store.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"

namespace pos::catalog {
namespace {

constexpr std::string_view kListForProduct =
    "SELECT id, product_barcode, batch_id, expiry_date, quantity, received_date, supplier_id, notes, created_at, "
    "updated_at FROM product_batches WHERE product_barcode = ?1 ORDER BY expiry_date, batch_id";
constexpr std::string_view kListAll =
    "SELECT id, product_barcode, batch_id, expiry_date, quantity, received_date, supplier_id, notes, created_at, "
    "updated_at FROM product_batches ORDER BY expiry_date, batch_id";
constexpr std::string_view kProductExists = "SELECT 1 FROM products WHERE barcode = ?1";
constexpr std::string_view kFindBatch = "SELECT id FROM product_batches WHERE product_barcode = ?1 AND batch_id = ?2";
constexpr std::string_view kInsertBatch = R"sql(
INSERT INTO product_batches (product_barcode, batch_id, expiry_date, quantity, received_date, supplier_id, notes, created_at, updated_at)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)
)sql";
constexpr std::string_view kOverwriteBatch = R"sql(
UPDATE product_batches SET expiry_date = ?1, quantity = ?2, received_date = ?3, supplier_id = ?4, notes = ?5, updated_at = ?6 WHERE id = ?7
)sql";
constexpr std::string_view kReadForDecrement = "SELECT product_barcode, quantity FROM product_batches WHERE id = ?1";
constexpr std::string_view kDecrement = "UPDATE product_batches SET quantity = MAX(0, quantity - ?1) WHERE id = ?2";
constexpr std::string_view kDelete = "DELETE FROM product_batches WHERE id = ?1";

// Quantities in messages read as people write them: 2.5, 3.
std::string shortest_number(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

Error batch_not_found(std::int64_t id) {
  return db::invalid_parameter_error("Batch " + std::to_string(id) + " not found");
}

struct StoredBatch {
  std::string product_barcode;
  double quantity = 0.0;
};

}  // namespace

Result<ProductBatch> read_product_batch_row(const db::Row& row) { return db::read_record_row<ProductBatch>(row); }

Result<std::vector<ProductBatch>> db_list_product_batches(db::Database& db,
                                                          const std::optional<std::string>& product_barcode) {
  auto guard = TRY(db.conn());
  if (product_barcode) return db::query_rows(*guard, kListForProduct, {*product_barcode}, read_product_batch_row);
  return db::query_rows(*guard, kListAll, {}, read_product_batch_row);
}

Result<std::int64_t> db_upsert_product_batch(db::Database& db, const ProductBatch& batch,
                                             std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  const std::string stamp = rfc3339_utc(now);
  if (!TRY(db::query_optional_row(*guard, kProductExists, {batch.product_barcode}, db::read_int64)))
    return std::unexpected(db::invalid_parameter_error("Product not found: " + batch.product_barcode));
  auto existing = TRY(db::query_optional_row(*guard, kFindBatch, {batch.product_barcode, batch.batch_id},
                                             db::read_int64));
  if (!existing) {
    TRY(db::conn_execute(*guard, kInsertBatch,
                         {batch.product_barcode, batch.batch_id, batch.expiry_date, batch.quantity,
                          batch.received_date, batch.supplier_id, batch.notes, stamp, stamp}));
    return db::last_insert_rowid(*guard);
  }
  TRY(db::conn_execute(*guard, kOverwriteBatch,
                       {batch.expiry_date, batch.quantity, batch.received_date, batch.supplier_id, batch.notes,
                        stamp, *existing}));
  return *existing;
}

Result<void> db_decrement_batch_quantity(db::Database& db, std::string_view product_barcode, std::int64_t id,
                                         double qty) {
  // A zero or negative take would pass the sufficiency check and quietly
  // leave the batch as it was or raise it.
  if (!std::isfinite(qty) || !(qty > 0))
    return std::unexpected(db::invalid_parameter_error("Quantity must be greater than zero"));
  auto guard = TRY(db.conn());
  auto stored = TRY(db::query_optional_row(*guard, kReadForDecrement, {id}, [](const db::Row& row) -> Result<StoredBatch> {
    return StoredBatch{TRY(row.get_text(0)), TRY(row.get_double(1))};
  }));
  if (!stored) return std::unexpected(batch_not_found(id));
  if (stored->product_barcode != product_barcode)
    return std::unexpected(db::invalid_parameter_error("Batch " + std::to_string(id) + " belongs to product " +
                                                       stored->product_barcode + ", not " +
                                                       std::string(product_barcode)));
  if (qty > stored->quantity)
    return std::unexpected(db::invalid_parameter_error("Insufficient batch quantity: have " +
                                                       shortest_number(stored->quantity) + ", need " +
                                                       shortest_number(qty)));
  if (TRY(db::conn_execute(*guard, kDecrement, {qty, id})) != 1) return std::unexpected(batch_not_found(id));
  return {};
}

Result<void> db_delete_product_batch(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard, kDelete, {id}));
  return {};
}

}  // namespace pos::catalog
