// Batches to take sold units from, as the checkout screen sends them.
#pragma once

#include <cstdint>
#include <string>

#include "json/json.hpp"

namespace pos::checkout {

struct BatchDecrement {
  std::int64_t batch_id = 0;  // row id of the `product_batches` row, not the batch's own label
  double qty = 0.0;           // units taken off the batch
  std::string product_barcode;

  friend bool operator==(const BatchDecrement&, const BatchDecrement&) = default;
};

POS_RECORD(BatchDecrement, "BatchDecrement",
           field("batch_id", &BatchDecrement::batch_id, required),
           field("qty", &BatchDecrement::qty, required),
           field("product_barcode", &BatchDecrement::product_barcode, required));

}  // namespace pos::checkout
