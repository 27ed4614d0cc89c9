// Product batches (table `product_batches`). Batch quantities stand beside the
// product's own count: nothing here reads or changes `products.stock_quantity`.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "catalog/batch_records.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"

namespace pos::catalog {

// A row of the ten-column batch select, columns in field order.
Result<ProductBatch> read_product_batch_row(const db::Row& row);

// The batches of one product, or of all products, by expiry date as text
// (batches without one first), then by code. Empty batches are listed too.
Result<std::vector<ProductBatch>> db_list_product_batches(db::Database& db,
                                                          const std::optional<std::string>& product_barcode);

// Creates the batch, or overwrites the one with the same product and code
// (expiry, quantity, receipt date, supplier and notes replaced, absent ones
// cleared); answers its id. The input's id and time stamps are not used;
// `now` stamps the change.
Result<std::int64_t> db_upsert_product_batch(db::Database& db, const ProductBatch& batch,
                                             std::chrono::system_clock::time_point now);

// Takes `qty` (above 0) off batch `id` of product `product_barcode`; refused
// when the batch belongs to another product or holds less.
Result<void> db_decrement_batch_quantity(db::Database& db, std::string_view product_barcode, std::int64_t id,
                                         double qty);

// Deletes the batch; an id that names none changes nothing.
Result<void> db_delete_product_batch(db::Database& db, std::int64_t id);

}  // namespace pos::catalog
