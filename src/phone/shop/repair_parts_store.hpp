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
#include "phone/repair_part_input.hpp"

namespace pos::phone {

// A parts list holds RepairPartInput entries whose quantity must be a whole
// number of 0 or more.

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
