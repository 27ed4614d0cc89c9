// The product master: read one product, add, update and delete one, list
// them all, and read a set by barcodes. A barcode lookup tries main barcodes
// first and then the compact codes (compact_barcode_store.hpp).
//
// Refusals are "Invalid parameter name: " errors carrying the message
// ("A product with this barcode already exists", "Product '<barcode>' not
// found"); the handset guard's refusal passes through unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "catalog/product_record.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::catalog {

inline constexpr std::string_view kDuplicateBarcodeMessage = "A product with this barcode already exists";

// The product with this main barcode (as given, not trimmed) or, failing
// that, the one whose compact code it is; none when neither exists.
Result<std::optional<Product>> db_get_product(db::Connection& connection, std::string_view barcode);
Result<std::optional<Product>> db_get_product(db::Database& db, std::string_view barcode);

// The product with this row id; none when no row has it.
Result<std::optional<Product>> db_get_product_by_id(db::Connection& connection, std::int64_t id);
Result<std::optional<Product>> db_get_product_by_id(db::Database& db, std::int64_t id);

// Inserts the product (its `id` and `phone_linked` are ignored; an absent
// `requires_serial` is stored as 0) and answers the new row id.
Result<std::int64_t> db_add_product(db::Database& db, const Product& product);

// Overwrites the product the record addresses: by `id` when present (the
// barcode may then change), else by `barcode`. `requires_serial` keeps its
// stored value.
Result<void> db_update_product(db::Database& db, const Product& product);

// Deletes the product with this barcode together with the rows that belong
// to it alone (variants, batches, compact codes, unsold voucher codes and
// their batches, the bookstore profile), unlinks the rows the schema sets to
// null, and keeps the history that names it (sale lines, purchase-order
// lines, cost layers, sold voucher codes). An unknown barcode is a success.
Result<void> db_delete_product(db::Database& db, std::string_view barcode);

// Every product, ordered by name (binary order).
Result<std::vector<Product>> db_get_all_products(db::Database& db);

// The products that the barcodes name directly, in the database's order,
// then those named only through a compact code, each product once. Unknown
// barcodes are skipped.
Result<std::vector<Product>> db_get_products_by_barcodes(db::Database& db, const std::vector<std::string>& barcodes);

}  // namespace pos::catalog
