// Which registered handset a product barcode stands for, and the possession
// events that move a handset between the shelf and a customer. Everything
// runs on the caller's open transaction; the handset's product stock is kept
// in step (a handset is 0 or 1 on hand).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::phone {

// The live registration (highest id) whose product barcode is the trimmed
// barcode; none for a blank barcode or when the product is no handset.
Result<std::optional<std::int64_t>> find_handset_registration_by_barcode(db::Connection& connection,
                                                                         std::string_view barcode);

// The events the till's returns use.
enum class PossessionEvent { Sold, Returned };

// Sold: the open in-stock cycle closes as sold, the registration is sold and
// its product goes to 0. Returned: the latest cycle opens again (cycle 1 is
// created when there is none), the registration is no longer sold and its
// product goes to 1. `reason` (trimmed; the event's name when blank) is
// kept on a cycle this creates.
Result<void> apply_phone_possession_event(db::Connection& connection, std::int64_t registration_id,
                                          PossessionEvent event, std::optional<std::string_view> reason);

}  // namespace pos::phone
