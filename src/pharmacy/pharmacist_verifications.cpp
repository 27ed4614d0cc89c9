#include "pharmacy/pharmacist_verifications.hpp"

#include <iterator>

namespace pos::pharmacy {

void PharmacistVerifications::note_verified(std::int64_t pharmacist_id, const PinVerifier& verifier) {
  const auto at = now();
  std::lock_guard lock(mutex_);
  for (auto entry = verified_at_.begin(); entry != verified_at_.end();)
    entry = at - entry->second >= kWindow ? verified_at_.erase(entry) : std::next(entry);
  auto [entry, inserted] = verified_at_.try_emplace({pharmacist_id, verifier}, at);
  if (!inserted && entry->second < at) entry->second = at;
}

bool PharmacistVerifications::is_verified(std::int64_t pharmacist_id, const PinVerifier& verifier) {
  const auto at = now();
  std::lock_guard lock(mutex_);
  auto entry = verified_at_.find({pharmacist_id, verifier});
  if (entry == verified_at_.end()) return false;
  if (at - entry->second < kWindow) return true;
  verified_at_.erase(entry);
  return false;
}

PharmacistVerifications& pharmacist_verifications() {
  static PharmacistVerifications verifications;
  return verifications;
}

}  // namespace pos::pharmacy
