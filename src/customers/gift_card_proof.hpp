// Whether the person at the till holds a gift card.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::customers {

// Checks what the holder presented for card `card_id` (the code or the PIN
// behind the card, as the checkout received it). The stored code hash is no
// proof: a card lookup shows it to anyone at the till. Until the holder's
// proof can be checked against what the card keeps at rest, every card is
// refused with "Gift card verification failed".
Result<void> verify_gift_card_holder(db::Connection& connection, std::int64_t card_id, std::string_view presented);

}  // namespace pos::customers
