// Checking a pharmacist's licence number and PIN, with the lock-out per
// licence key and the register of recent verifications.
#pragma once

#include <chrono>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "pharmacy/pharmacist_verifications.hpp"
#include "pharmacy/records.hpp"

namespace pos::pharmacy {

// The profile (redacted) when the licence names exactly one active profile
// whose PIN matches; the verification is then noted for `verifier`. Every
// refusal of the pair itself (unknown licence, shared licence, inactive
// profile, wrong PIN) answers "Invalid parameter name: Invalid PIN" and
// counts towards the lock-out: after 5 within a minute the key answers
// "Too many attempts. Try again in a minute." without looking the profile up.
// Argon2 runs outside the database lock; a match against an older stored form
// re-hashes the PIN to Argon2id. `now` is the UTC time of the attempt.
Result<Pharmacist> check_pharmacist_pin(db::Database& db, std::string_view licence, std::string_view pin,
                                        const PinVerifier& verifier, std::chrono::system_clock::time_point now,
                                        PharmacistVerifications& verifications = pharmacist_verifications());

inline constexpr std::string_view kTooManyPinAttempts = "Too many attempts. Try again in a minute.";

}  // namespace pos::pharmacy
