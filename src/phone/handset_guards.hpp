// The phone register's say over stock counts. A product whose barcode a live
// phone registration names is one physical handset per IMEI: its on-hand count
// can only be 0 or 1, and taking it to 0 while the register still holds it
// would lose its custody trail. Both guards only read.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::phone {

// Refuses a count above 1 for a barcode that a live registration names.
Result<void> guard_handset_quantity(db::Connection& connection, std::string_view barcode, std::int32_t count);

// Refuses a count of 0 for a barcode whose live registration the register
// still holds (latest acquisition cycle "in_stock", or no cycle and not sold).
Result<void> guard_handset_zero_stock(db::Connection& connection, std::string_view barcode, std::int32_t count);

}  // namespace pos::phone
