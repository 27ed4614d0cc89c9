#include "pharmacy/pharmacist_verifications.hpp"

namespace pos::pharmacy {

void PharmacistVerifications::note_verified(std::int64_t pharmacist_id, Clock::time_point at) {
  std::lock_guard lock(mutex_);
  auto [entry, inserted] = verified_at_.try_emplace(pharmacist_id, at);
  if (!inserted && entry->second < at) entry->second = at;
}

bool PharmacistVerifications::is_verified(std::int64_t pharmacist_id, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto entry = verified_at_.find(pharmacist_id);
  if (entry == verified_at_.end()) return false;
  if (now - entry->second < kWindow) return true;
  verified_at_.erase(entry);
  return false;
}

PharmacistVerifications& pharmacist_verifications() {
  static PharmacistVerifications verifications;
  return verifications;
}

}  // namespace pos::pharmacy
