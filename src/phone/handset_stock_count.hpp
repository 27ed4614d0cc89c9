// A stock count's word with the phone register. Every writer that sets a
// product's on-hand count from a count (stock takes, adjustments) passes the
// new count here inside its own transaction; a refusal rolls the writer back.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::phone {

// For a barcode that no live registration names: nothing. For a registered
// handset this form only guards the count (at most 1, and not 0 while the
// register still holds the phone) and records no possession event; `note` is
// what the event will carry once the register writes one.
Result<void> reconcile_handset_stock_count(db::Connection& connection, std::string_view barcode,
                                           std::int32_t count, std::string_view note);

}  // namespace pos::phone
