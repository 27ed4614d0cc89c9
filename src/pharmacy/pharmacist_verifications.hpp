// The process-wide register of recent pharmacist PIN verifications. A
// verification serves only the one who made it (the window's signed-in user,
// or a terminal device acting for a user) and only for 15 minutes. Kept in
// memory only, so after a restart nobody counts as verified.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace pos::pharmacy {

// Who typed the PIN: the window's signed-in user (empty device), or a
// terminal device acting for a user.
struct PinVerifier {
  bool on_terminal = false;  // so no device id can pass for the window
  std::string device_id;
  std::int64_t user_id = 0;

  static PinVerifier window(std::int64_t user_id) { return PinVerifier{false, "", user_id}; }
  static PinVerifier terminal(std::string device_id, std::int64_t user_id) {
    return PinVerifier{true, std::move(device_id), user_id};
  }
  friend auto operator<=>(const PinVerifier&, const PinVerifier&) = default;
};

class PharmacistVerifications {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kWindow{15 * 60};

  // `clock` empty: the monotonic clock of the system (tests pin their own).
  explicit PharmacistVerifications(std::function<Clock::time_point()> clock = {}) : clock_(std::move(clock)) {}

  Clock::time_point now() const { return clock_ ? clock_() : Clock::now(); }

  // Records a successful verification (a later one moves the entry forward)
  // and drops entries that have run out.
  void note_verified(std::int64_t pharmacist_id, const PinVerifier& verifier);
  // True while that verifier's entry for the profile is inside the window; a
  // stale entry is removed.
  bool is_verified(std::int64_t pharmacist_id, const PinVerifier& verifier);

 private:
  std::function<Clock::time_point()> clock_;
  std::mutex mutex_;
  std::map<std::tuple<std::int64_t, PinVerifier>, Clock::time_point> verified_at_;
};

// The one register of the process.
PharmacistVerifications& pharmacist_verifications();

}  // namespace pos::pharmacy
