// Ids of the purchase-order store's rows: orders, lines, cost layers and
// their movements.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace pos::purchasing {

// "<prefix>-<milliseconds since 1970 UTC>-<20 lowercase hex digits>": the time
// keeps ids roughly in creation order, the ten random bytes keep two ids of
// the same millisecond apart.
std::string new_po_prefixed_id(std::string_view prefix, std::chrono::system_clock::time_point now);
std::string new_po_prefixed_id(std::string_view prefix);

}  // namespace pos::purchasing
