// The process-wide register of recent pharmacist PIN verifications: profile
// id -> monotonic time of the last success. Kept in memory only, so after a
// restart nobody counts as verified.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>

namespace pos::pharmacy {

class PharmacistVerifications {
 public:
  using Clock = std::chrono::steady_clock;
  // A verification counts while fewer than 12 hours have passed.
  static constexpr std::chrono::seconds kWindow{43'200};

  // Records a successful verification (a later one moves the entry forward).
  void note_verified(std::int64_t pharmacist_id, Clock::time_point at = Clock::now());
  // True while the entry is inside the window; a stale entry is removed.
  bool is_verified(std::int64_t pharmacist_id, Clock::time_point now = Clock::now());

 private:
  std::mutex mutex_;
  std::map<std::int64_t, Clock::time_point> verified_at_;
};

// The one register of the process.
PharmacistVerifications& pharmacist_verifications();

}  // namespace pos::pharmacy
