// Whether the person at the till holds a gift card.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::customers {

// Checks what the holder presented for card `card_id`: the typed code must
// hash (under the data key of `data_dir`) to the card's code hash, and a card
// with a PIN needs that PIN. A wrong code or PIN, or a key that cannot be
// read, is "Gift card verification failed"; a missing PIN is "Gift card PIN
// is required"; an unknown card is the no-row failure.
Result<void> verify_gift_card_holder(db::Connection& connection, std::int64_t card_id, std::string_view code,
                                     std::string_view pin, const std::filesystem::path& data_dir);

// The keyed hash of a typed code for the check below; a blank code or a key
// that cannot be read is "Gift card verification failed".
Result<std::string> presented_code_hash(std::string_view code, const std::filesystem::path& data_dir);

// The same check against a code hash already computed and a card's stored
// code hash and PIN hash.
Result<void> check_gift_card_proof(std::string_view presented_hash, std::string_view pin,
                                   std::string_view stored_code_hash, const std::string& stored_pin_hash);

}  // namespace pos::customers
