// What a gift card keeps of its code and PIN: the code only as a keyed hash
// (so a copy of the database cannot be spent) and a mask of its last
// characters for the screens; the PIN only as an Argon2id string.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::customers {

// The mark every stored code begins with.
inline constexpr std::string_view kMaskedCodePrefix = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";  // "••••"

// The code as typed, blanks around it removed.
std::string_view typed_gift_card_code(std::string_view code);

// "••••" followed by the last 4 characters of the typed code; a code of fewer
// than 8 characters shows none of them, since 4 would give away half of it.
std::string mask_gift_card_code(std::string_view code);

// HMAC-SHA256 of the typed code under the data key's gift-card subkey.
Result<std::string> gift_card_code_hash(const std::filesystem::path& data_dir, std::string_view code);

// The Argon2id string of a PIN; empty for a blank PIN (the card has none).
Result<std::string> gift_card_pin_hash(std::string_view pin);

}  // namespace pos::customers
