// Diagnostics of the database lock: while switched on, every acquisition is
// counted and remembered (the last one and the 50 newest), and slow waits are
// logged naming the holder that kept the waiter out. One per process; off
// unless BRANTEL_DIAG is "1" or "true" at start or a command switches it on.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>

#include "db/database.hpp"
#include "json/json.hpp"
#include "json/value.hpp"

namespace pos::commands {

struct LockHolder {
  std::string location;     // "file:line:column" of the operation that took the lock
  std::string thread;       // the thread's name, or "<unnamed>"
  std::string acquired_at;  // local time, "YYYY-MM-DD HH:MM:SS.mmm"
  std::chrono::system_clock::time_point wall;
};

// One acquisition of the database lock, as the report writes it.
struct LockAcquisition {
  std::string location;
  std::string thread;
  std::string acquired_at;
};
POS_RECORD(LockAcquisition, "LockAcquisition", field("location", &LockAcquisition::location, required),
           field("thread", &LockAcquisition::thread, required),
           field("acquired_at", &LockAcquisition::acquired_at, required));

// The answer of "get_diagnostics_report": a snapshot of the counters and the
// recent acquisitions, keys in this order.
struct DbLockDiagnostics {
  bool enabled = false;
  std::uint64_t total_acquires = 0;
  std::uint64_t slow_acquires = 0;
  std::uint64_t potential_deadlocks = 0;
  std::optional<LockAcquisition> last_acquire;
  std::optional<std::uint64_t> last_acquire_age_ms;
  std::vector<LockAcquisition> history;
  std::uint64_t uptime_secs = 0;
};
POS_RECORD(DbLockDiagnostics, "DbLockDiagnostics", field("enabled", &DbLockDiagnostics::enabled, required),
           field("total_acquires", &DbLockDiagnostics::total_acquires, required),
           field("slow_acquires", &DbLockDiagnostics::slow_acquires, required),
           field("potential_deadlocks", &DbLockDiagnostics::potential_deadlocks, required),
           field("last_acquire", &DbLockDiagnostics::last_acquire, optional),
           field("last_acquire_age_ms", &DbLockDiagnostics::last_acquire_age_ms, optional),
           field("history", &DbLockDiagnostics::history, required),
           field("uptime_secs", &DbLockDiagnostics::uptime_secs, required));

class LockDiagnostics final : public db::LockWatchdog {
 public:
  static constexpr std::size_t kHistoryLimit = 50;
  static constexpr std::int64_t kDeadlockWaitMs = 30'000;

  // The process-wide instance, made on first use.
  static std::shared_ptr<LockDiagnostics> instance();

  explicit LockDiagnostics(bool enabled_at_start);

  bool enabled() const override { return enabled_.load(std::memory_order_relaxed); }
  void note_lock_acquired(const std::source_location& location) override;
  void report_slow_lock(std::int64_t waited_ms, const std::source_location& location) override;

  // Switches recording on or off; counters, the last holder and the history stay.
  void set_enabled(bool on);

  // The snapshot the user interface shows: "enabled", "total_acquires",
  // "slow_acquires", "potential_deadlocks", "last_acquire",
  // "last_acquire_age_ms", "history" (oldest first) and "uptime_secs".
  DbLockDiagnostics snapshot() const;
  json::Value report() const { return json::to_value(snapshot()); }

 private:
  std::atomic<bool> enabled_;
  const std::chrono::steady_clock::time_point created_ = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> total_acquires_{0};
  std::atomic<std::uint64_t> slow_acquires_{0};
  std::atomic<std::uint64_t> potential_deadlocks_{0};
  // Never held together, so there is no order to keep between them.
  mutable std::mutex last_mutex_;
  std::optional<LockHolder> last_;
  mutable std::mutex history_mutex_;
  std::deque<LockHolder> history_;
};

// True for "1" and for "true" in any letter case; nothing is trimmed.
bool diagnostics_switch_value(const char* value);

}  // namespace pos::commands
