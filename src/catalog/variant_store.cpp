#include "catalog/variant_store.hpp"

#include <string>

#include "db/row_reading.hpp"
#include "db/db_error.hpp"
#include "db/value_helpers.hpp"

namespace pos::catalog {
namespace {

#define POS_VARIANT_COLUMNS                                                                              \
  "SELECT id, product_barcode, name, sku, barcode, price_adjustment, stock_quantity, is_active, size, " \
  "color, image_url, created_at, updated_at FROM product_variants "

constexpr std::string_view kForProduct = POS_VARIANT_COLUMNS "WHERE product_barcode = ?1 ORDER BY created_at DESC";
constexpr std::string_view kAll = POS_VARIANT_COLUMNS "ORDER BY created_at DESC";
constexpr std::string_view kByBarcode = POS_VARIANT_COLUMNS "WHERE barcode = ?1 AND is_active = 1";
constexpr std::string_view kById = POS_VARIANT_COLUMNS "WHERE id = ?1";
constexpr std::string_view kBarcodeTaken =
    "SELECT id FROM product_variants WHERE barcode = ?1 AND id != COALESCE(?2, -1)";
constexpr std::string_view kUpdate = R"sql(
UPDATE product_variants SET name = ?1, sku = ?2, barcode = ?3, price_adjustment = ?4, stock_quantity = ?5,
is_active = ?6, size = ?7, color = ?8, image_url = ?9, updated_at = CURRENT_TIMESTAMP WHERE id = ?10
)sql";
constexpr std::string_view kInsert = R"sql(
INSERT INTO product_variants (product_barcode, name, sku, barcode, price_adjustment, stock_quantity, is_active,
size, color, image_url) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)
)sql";
constexpr std::string_view kDelete = "DELETE FROM product_variants WHERE id = ?1";
constexpr std::string_view kDecrement =
    "UPDATE product_variants SET stock_quantity = stock_quantity - ?1 WHERE id = ?2";

#undef POS_VARIANT_COLUMNS

}  // namespace

Result<ProductVariant> read_product_variant_row(const db::Row& row) {
  return db::read_record_row<ProductVariant>(row);
}

Result<std::vector<ProductVariant>> db_get_product_variants(db::Database& db, std::string_view product_barcode) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kForProduct, {product_barcode}, read_product_variant_row);
}

Result<std::vector<ProductVariant>> db_get_all_product_variants(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kAll, {}, read_product_variant_row);
}

Result<std::optional<ProductVariant>> db_find_variant_by_barcode(db::Database& db, std::string_view barcode) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, kByBarcode, {barcode}, read_product_variant_row);
}

Result<ProductVariant> db_upsert_product_variant(db::Database& db, const ProductVariant& variant) {
  // A blank barcode is no barcode: stored as text it would collide with the
  // next blank one under the column's UNIQUE.
  const std::optional<std::string> barcode = db::non_blank_text(variant.barcode);
  auto guard = TRY(db.conn());
  if (barcode && TRY(db::query_optional_row(*guard, kBarcodeTaken, {*barcode, variant.id}, db::read_int64)))
    return std::unexpected(db::invalid_parameter_error("A variant with this barcode already exists"));
  std::int64_t id = 0;
  if (variant.id) {
    TRY(db::conn_execute(*guard, kUpdate,
                         {variant.name, variant.sku, barcode, variant.price_adjustment, variant.stock_quantity,
                          variant.is_active, variant.size, variant.color, variant.image_url, *variant.id}));
    id = *variant.id;
  } else {
    TRY(db::conn_execute(*guard, kInsert,
                         {variant.product_barcode, variant.name, variant.sku, barcode, variant.price_adjustment,
                          variant.stock_quantity, variant.is_active, variant.size, variant.color,
                          variant.image_url}));
    id = db::last_insert_rowid(*guard);
  }
  // An update of an id that names no variant changed nothing and finds nothing here.
  return db::query_row(*guard, kById, {id}, read_product_variant_row);
}

Result<void> db_delete_product_variant(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard, kDelete, {id}));
  return {};
}

Result<void> db_decrement_variant_stock(db::Database& db, std::int64_t id, std::int32_t quantity) {
  // A zero or negative take would pass as a sale and leave the stock as it
  // was or raise it.
  if (quantity <= 0) return std::unexpected(db::invalid_parameter_error("Quantity must be greater than zero"));
  auto guard = TRY(db.conn());
  if (TRY(db::conn_execute(*guard, kDecrement, {quantity, id})) != 1)
    return std::unexpected(db::invalid_parameter_error("Variant " + std::to_string(id) + " not found"));
  return {};
}

}  // namespace pos::catalog
