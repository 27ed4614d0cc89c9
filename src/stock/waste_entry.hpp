// What a caller's waste entry means once read: the product, the quantity, the
// costs in cents and the optional batch, zone, photo and recorder. Reading
// never fails; keys that are missing or of another JSON type fall back to
// their defaults, and the recording decides what it refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/value.hpp"

namespace pos::stock {

struct WasteEntryInput {
  std::string product_barcode;
  std::string product_name;
  std::optional<std::string> category;
  double quantity = 0;
  std::int64_t unit_cost_cents = 0;
  std::int64_t total_cost_cents = 0;
  std::string reason = "other";
  std::optional<std::string> notes;
  // Set only for a JSON integer above 0; 3.0 is no batch.
  std::optional<std::int64_t> batch_internal_id;
  std::optional<std::int64_t> recorded_by;
  std::optional<std::string> photo_path;
  std::int64_t recovered_value_cents = 0;
  // Set only for a non-empty text; otherwise the product's placement decides.
  std::optional<std::string> storage_zone_id;
};

// Costs: unit cost × 100 and total = unit cents × quantity, each rounded half
// away from zero and saturating; a recovered value that is not above 0 cents
// is 0. The product's own cost price is not consulted.
WasteEntryInput read_waste_entry(const json::Value& entry);

}  // namespace pos::stock
