// The phone register's say over stock counts. A product whose barcode a live
// phone registration names is one physical handset per IMEI: its on-hand count
// can only be 0 or 1, and taking it to 0 while the register still holds it
// would lose its custody trail. Both guards only read, on the caller's
// connection inside the caller's transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::phone {

// Refuses a count above 1 for a barcode that a live registration names.
Result<void> guard_handset_quantity(db::Connection& connection, std::string_view barcode, std::int32_t count);

// Refuses a count of 0 for a barcode whose live registration the register
// still holds (latest acquisition cycle "in_stock", or no cycle and not sold).
Result<void> guard_handset_stock_removal(db::Connection& connection, std::string_view barcode, std::int32_t count);
inline Result<void> guard_handset_zero_stock(db::Connection& connection, std::string_view barcode,
                                             std::int32_t count) {
  return guard_handset_stock_removal(connection, barcode, count);
}

// The refusal texts, for the callers and checks that need to name them.
std::string handset_quantity_refusal(std::string_view trimmed_barcode, std::int32_t count);
std::string handset_still_held_refusal(std::string_view trimmed_barcode);
std::string handset_recorded_sold_refusal(std::string_view trimmed_barcode);

}  // namespace pos::phone
