// Checking PINs against their stored forms, and what may be stored as a PIN.
// Two stored forms are recognised: an Argon2 PHC string (the current one) and
// the older SHA-256 digest of a fixed context text followed by the PIN. Any
// other stored text never matches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::accounts {

// The context text that older releases put in front of a PIN before hashing
// it. It is key material, so it is a setting; this is its default.
inline constexpr std::string_view kLegacyPinContextDefault = "mulgrat_qex_zib_w7_";
inline constexpr std::string_view kLegacyPinContextKey = "legacy_pin_hash_context";

// The setting's value, or the default when it is missing, empty or unreadable.
std::string legacy_pin_context(db::Connection& connection);

// Compares two byte strings without stopping at the first difference; only a
// difference in length is answered early.
bool constant_time_eq(std::string_view a, std::string_view b);

// Fails with "Parse error: " + the reason when `phc` is no well-formed Argon2
// PHC string ("$argon2{id,i,d}$v=..$m=..,t=..,p=..$salt$hash").
Result<void> check_argon2_phc(std::string_view phc);

// True for a stored value read as a PHC string: longer than 6 bytes and
// beginning with "$argon2".
bool looks_like_argon2(std::string_view stored);
// Exactly 64 hexadecimal digits, either case.
bool looks_like_legacy_digest(std::string_view stored);

// The legacy digest of `pin`: SHA-256 of context + PIN as 64 lower-case hex digits.
std::string legacy_pin_digest(std::string_view context, std::string_view pin);

// True or false for a recognised stored form; "Parse error: ..." for a value
// that begins with "$argon2" but does not parse. Other values answer false
// after a warning naming `user_id` under the target "app_lib".
Result<bool> verify_pin_hash(std::string_view pin, std::string_view stored, std::int64_t user_id,
                             std::string_view context);

// As verify_pin_hash, for a stored form the caller supplied (no account).
Result<bool> verify_supplied_pin_hash(std::string_view pin, std::string_view stored, std::string_view context);

// A new Argon2id PHC string of `pin`; "Hash error: " + the reason on failure.
Result<std::string> hash_pin_argon2(std::string_view pin);

// The number of Unicode scalar values of a UTF-8 text.
std::int32_t pin_character_count(std::string_view pin);

// What a caller hands in as an account's `pin`, turned into what is stored:
// an Argon2id PHC string is kept as it is; any other non-blank text is taken as
// the PIN itself and hashed here, so a plain PIN never reaches the table; a
// legacy digest or another hash form is refused. Blank or absent gives none.
struct StoredPin {
  std::string phc;
  // Set when the core hashed a plain PIN: its character count.
  std::optional<std::int32_t> plain_length;
};
inline constexpr std::string_view kPinFormRefused =
    "PIN must be sent as the PIN itself or as an Argon2id hash made by hash_pin";
Result<std::optional<StoredPin>> prepare_pin_for_storage(const std::optional<std::string>& pin);

// True when the text is empty or only white space.
bool is_blank(std::string_view text);

}  // namespace pos::accounts
