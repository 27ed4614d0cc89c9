#include "pharmacy/pharmacist_pin.hpp"

#include "accounts/pin_check.hpp"
#include "accounts/pin_hash.hpp"

namespace pos::pharmacy {

bool is_six_digit_code(std::string_view text) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

Result<std::string> hash_pharmacist_pin(std::string_view pin) { return accounts::hash_pin_argon2(pin); }

bool is_accepted_pin_hash(std::string_view text) {
  return text.starts_with("$argon2id$") && accounts::check_argon2_phc(text).has_value();
}

PinMatch match_stored_pin(std::string_view pin, std::string_view stored, std::string_view legacy_context) {
  if (accounts::looks_like_argon2(stored)) {
    if (!accounts::check_argon2_phc(stored)) return PinMatch::None;
    return accounts::verify_secret_argon2(pin, std::string(stored)) ? PinMatch::Argon2 : PinMatch::None;
  }
  if (accounts::looks_like_legacy_digest(stored)) {
    // Byte for byte against the lower-case digest: an upper-case copy never matches.
    return accounts::constant_time_eq(accounts::legacy_pin_digest(legacy_context, pin), stored) ? PinMatch::LegacyDigest
                                                                                                : PinMatch::None;
  }
  if (is_six_digit_code(stored)) {
    return is_six_digit_code(pin) && accounts::constant_time_eq(pin, stored) ? PinMatch::PlainDigits : PinMatch::None;
  }
  return PinMatch::None;
}

}  // namespace pos::pharmacy
