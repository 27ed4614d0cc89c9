// One batch of a product: its code, expiry, quantity, receipt and supplier.
// The ten fields are the base columns of `product_batches` in table order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::catalog {

struct ProductBatch {
  std::optional<std::int64_t> id;
  std::string product_barcode;
  std::string batch_id;  // the batch's own code, unique within the product
  std::optional<std::string> expiry_date;
  double quantity = 0.0;  // fractional for goods sold by weight
  std::optional<std::string> received_date;
  std::optional<std::int64_t> supplier_id;
  std::optional<std::string> notes;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;

  friend bool operator==(const ProductBatch&, const ProductBatch&) = default;
};
POS_RECORD(ProductBatch, "ProductBatch",
           field("id", &ProductBatch::id, optional),
           field("product_barcode", &ProductBatch::product_barcode, required),
           field("batch_id", &ProductBatch::batch_id, required),
           field("expiry_date", &ProductBatch::expiry_date, optional),
           field("quantity", &ProductBatch::quantity, required),
           field("received_date", &ProductBatch::received_date, optional),
           field("supplier_id", &ProductBatch::supplier_id, optional),
           field("notes", &ProductBatch::notes, optional),
           field("created_at", &ProductBatch::created_at, optional),
           field("updated_at", &ProductBatch::updated_at, optional));

}  // namespace pos::catalog
