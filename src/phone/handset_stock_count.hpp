// A stock count's word with the phone register. Every writer that sets a
// product's on-hand count from a count (stock takes, adjustments) passes the
// new count here inside its own transaction, after writing it; a refusal
// rolls the writer back.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::phone {

// For a barcode that no live registration names: nothing. For a registered
// handset: a count above 1 is refused; 0 writes the handset off (whatever its
// state) with `reason`; 1 puts a written-off handset back on the shelf
// ("readded_after_drift"), leaves a held one alone and refuses a sold one.
Result<void> reconcile_handset_stock_count(db::Connection& connection, std::string_view barcode,
                                           std::int32_t count, std::string_view reason);

}  // namespace pos::phone
