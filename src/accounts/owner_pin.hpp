// The shop's owner PIN: one stored form and its length in two settings rows.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::accounts {

inline constexpr std::string_view kOwnerPinKey = "owner_pin";
inline constexpr std::string_view kOwnerPinLengthKey = "owner_pin_length";

// The stored form and the length as handed back.
using OwnerPin = std::pair<std::string, std::uint64_t>;

// Stores the pair and writes "owner.pin_changed" in one transaction. An
// Argon2id PHC string is stored as given, an empty text as empty; any other
// text is taken as the PIN itself and stored hashed.
Result<void> db_save_owner_pin(db::Database& db, std::string_view pin, std::uint64_t length, std::string_view actor,
                               std::chrono::system_clock::time_point now);

// None unless both rows exist. A length text that is not an unsigned decimal
// number (an optional "+" then digits, within 64 bits) gives the byte length
// of the stored form instead.
Result<std::optional<OwnerPin>> db_get_owner_pin(db::Database& db);

std::optional<std::uint64_t> parse_owner_pin_length(std::string_view text);

}  // namespace pos::accounts
