// Sold units leave the product's cost layers oldest first, so every sale line
// knows which receipts its goods came from and what they cost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"

namespace pos::purchasing {

// One slice of a sale line taken from one layer.
struct SaleCostAllocation {
  std::string layer_id;
  std::optional<std::string> source_event_id;  // none for opening and unattributed layers
  std::int64_t quantity = 0;
  std::int64_t unit_cost_cents = 0;
  bool exact = false;  // the units trace to a recorded receipt event

  friend bool operator==(const SaleCostAllocation&, const SaleCostAllocation&) = default;
};

POS_RECORD(SaleCostAllocation, "SaleCostAllocation",
           field("layer_id", &SaleCostAllocation::layer_id, required),
           field("source_event_id", &SaleCostAllocation::source_event_id, optional),
           field("quantity", &SaleCostAllocation::quantity, required),
           field("unit_cost_cents", &SaleCostAllocation::unit_cost_cents, required),
           field("exact", &SaleCostAllocation::exact, required));

// Runs inside the sale's transaction, after the line's row exists. Takes
// `quantity` units from the barcode's open layers oldest first, one 'sale'
// movement per layer; units beyond the open layers go to a new, already
// empty "unattributed" layer at `fallback_unit_cost_cents` (0 when negative).
// The line's `cost_price_cents_at_sale` becomes the average, rounded half up.
Result<std::vector<SaleCostAllocation>> allocate_sale_cost_layers(db::Connection& connection,
                                                                  std::int64_t sale_item_id,
                                                                  std::string_view barcode, std::int64_t quantity,
                                                                  std::int64_t fallback_unit_cost_cents);

// The same for a caller that only needs the layers moved.
Result<void> consume_fifo_cost_layers(db::Connection& connection, std::int64_t sale_item_id, std::string_view barcode,
                                      std::int64_t quantity, std::int64_t frozen_unit_cost_cents);

}  // namespace pos::purchasing
