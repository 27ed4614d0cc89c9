// One part of a repair as the page sends it: the product by its exact
// barcode, the quantity and, optionally, the unit cost. The service orders
// and the phone shop's parts list both read it, as an object or as the array
// [barcode, qty, unit_cost_cents].
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::phone {

struct RepairPartInput {
  std::string barcode;
  double qty = 0.0;
  std::optional<std::int64_t> unit_cost_cents;
};
POS_RECORD(RepairPartInput, "RepairPartInput", field("barcode", &RepairPartInput::barcode, required),
           field("qty", &RepairPartInput::qty, required),
           field("unit_cost_cents", &RepairPartInput::unit_cost_cents, optional));

}  // namespace pos::phone
