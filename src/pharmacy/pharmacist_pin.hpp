// Pharmacist PINs: six ASCII digits, stored only as an Argon2id PHC string.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::pharmacy {

// Exactly six bytes, each an ASCII digit.
bool is_six_digit_code(std::string_view text);

// Argon2id (v19, 19 MiB, two passes, one lane, 16-byte salt) PHC string of
// the PIN; "Hash error: " + the reason on failure.
Result<std::string> hash_pharmacist_pin(std::string_view pin);

// A hash a manager may hand in instead of the PIN: a well-formed Argon2id PHC
// string. Older digests are no longer taken for new PINs.
bool is_accepted_pin_hash(std::string_view text);

// How a typed PIN matched the stored value.
enum class PinMatch {
  None,
  Argon2,
  // Older stored forms; a match is upgraded to Argon2id.
  LegacyDigest,
  PlainDigits,
};

// Tests the typed PIN (taken exactly as typed) against a stored value: an
// Argon2 PHC string, the legacy SHA-256 digest of `legacy_context` + PIN in
// lower-case hex, or six plain digits. Anything else never matches.
PinMatch match_stored_pin(std::string_view pin, std::string_view stored, std::string_view legacy_context);

}  // namespace pos::pharmacy
