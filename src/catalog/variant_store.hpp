// Product variants (table `product_variants`). Variant stock is its own count:
// nothing here touches the product's `stock_quantity` or any batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "catalog/variant_records.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"

namespace pos::catalog {

// A row of the thirteen variant columns in field order; `is_active` is true
// for any stored integer but 0.
Result<ProductVariant> read_product_variant_row(const db::Row& row);

// One product's variants (exact barcode match), newest first.
Result<std::vector<ProductVariant>> db_get_product_variants(db::Database& db, std::string_view product_barcode);
// Every variant, newest first, those of vanished products included.
Result<std::vector<ProductVariant>> db_get_all_product_variants(db::Database& db);
// The active variant with exactly this barcode, or none.
Result<std::optional<ProductVariant>> db_find_variant_by_barcode(db::Database& db, std::string_view barcode);

// Creates the variant (no id) or rewrites its editable fields (the product
// and the creation time stay), then answers it as stored. A barcode that
// another variant has is refused; a blank one is stored as none.
Result<ProductVariant> db_upsert_product_variant(db::Database& db, const ProductVariant& variant);

// Deletes the variant; an id that names none changes nothing.
Result<void> db_delete_product_variant(db::Database& db, std::int64_t id);

// Takes `quantity` (above 0) off the variant's stock, which may go below 0.
Result<void> db_decrement_variant_stock(db::Database& db, std::int64_t id, std::int32_t quantity);

}  // namespace pos::catalog
