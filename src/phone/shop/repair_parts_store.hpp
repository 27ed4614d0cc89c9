// The parts ledger of repairs: which products a service order took from the
// shelf, and the sync that brings an order's parts in use in line with a new
// parts list, moving the shelf stock by the differences.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/record.hpp"
#include "phone/shop/phone_shop_key_readers.hpp"

namespace pos::phone {

// One entry of a parts list: the product by its exact barcode and the wanted
// quantity, a whole number of 0 or more.
struct RepairPartInput {
  std::string barcode;
  double qty = 0.0;
  std::optional<std::int64_t> unit_cost_cents;
};
POS_RECORD(RepairPartInput, "RepairPartInput",
           field("barcode", &RepairPartInput::barcode, required),
           field("qty", &RepairPartInput::qty, required),
           field("unit_cost_cents", &RepairPartInput::unit_cost_cents, optional));

// The order's rows in use, newest first.
Result<std::vector<RepairPartUsage>> db_repair_parts_list(db::Database& db, std::int64_t service_order_id);

// Makes the order's parts in use add up, per barcode, to the list's total:
// a rise takes the difference as one new row; a fall gives rows back newest
// first until no more than the total is in use, then takes what is short; an
// unchanged total touches nothing. `actor_name` signs every take and
// give-back; `now` stamps them. One immediate transaction: any refusal
// leaves stock and ledger as they were.
Result<void> db_repair_parts_sync(db::Database& db, std::int64_t service_order_id,
                                  const std::vector<RepairPartInput>& parts, std::string_view actor_name,
                                  std::chrono::system_clock::time_point now);

}  // namespace pos::phone
