#include "pharmacy/pharmacist_pin_check.hpp"

#include <optional>
#include <string>

#include "accounts/pin_check.hpp"
#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "pharmacy/licence_key.hpp"
#include "pharmacy/pharmacist_pin.hpp"
#include "pharmacy/pharmacist_store.hpp"
#include "pharmacy/pin_attempts.hpp"

namespace pos::pharmacy {
namespace {

constexpr std::string_view kUpgrade =
    "UPDATE pharmacists SET pin_hash = ?1, updated_at = ?2 WHERE id = ?3 AND pin_hash = ?4";

// A hash of no real PIN: a licence without a usable profile still costs one
// Argon2 run, so the answer's timing does not tell which licences exist.
const std::string& decoy_hash() {
  static const std::string hash = hash_pharmacist_pin("decoy-pin-never-typed").value_or("");
  return hash;
}

struct Candidate {
  std::optional<Pharmacist> profile;  // set when the licence names exactly one active profile
  std::string legacy_context;
};

}  // namespace

Result<Pharmacist> check_pharmacist_pin(db::Database& db, std::string_view licence, std::string_view pin,
                                        const PinVerifier& verifier, std::chrono::system_clock::time_point now,
                                        PharmacistVerifications& verifications) {
  const std::string key = licence_key(licence);
  Candidate candidate;
  {
    auto guard = TRY(db.conn());
    if (TRY(pin_attempts_locked(*guard, key, now))) return fail(std::string(kTooManyPinAttempts));
    auto found = TRY(pharmacists_with_licence_on(*guard, key));
    if (found.size() == 1 && is_active_at_checkout(found.front())) candidate.profile = std::move(found.front());
    candidate.legacy_context = accounts::legacy_pin_context(*guard);
    // Counted before the PIN is tested, so attempts running side by side can
    // never get past the limit; a success clears the count again.
    TRY(count_pin_failure(*guard, key, now));
  }

  const std::string_view stored = candidate.profile ? std::string_view(candidate.profile->pin_hash) : decoy_hash();
  const PinMatch match = match_stored_pin(pin, stored, candidate.legacy_context);
  if (!candidate.profile || match == PinMatch::None)
    return std::unexpected(db::invalid_parameter_error("Invalid PIN"));

  std::optional<std::string> upgraded;
  if (match == PinMatch::LegacyDigest || match == PinMatch::PlainDigits) {
    auto hashed = hash_pharmacist_pin(pin);
    if (hashed) upgraded = std::move(*hashed);  // a failed upgrade leaves the older form; the PIN still matched
  }
  // Best effort after a match: a busy database does not turn it into a refusal.
  if (auto guard = db.conn()) {
    if (upgraded)
      (void)db::conn_execute(**guard, kUpgrade, {*upgraded, rfc3339_utc(now), *candidate.profile->id, candidate.profile->pin_hash});
    (void)clear_pin_failures(**guard, key);
  }
  verifications.note_verified(*candidate.profile->id, verifier);
  return redacted(std::move(*candidate.profile));
}

}  // namespace pos::pharmacy
