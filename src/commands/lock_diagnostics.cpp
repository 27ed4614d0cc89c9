#include "commands/lock_diagnostics.hpp"

#include <pthread.h>

#include <cstdlib>
#include <ctime>

#include <fmt/format.h>

#include "base/log.hpp"
#include "db/database.hpp"

namespace pos::commands {
namespace {

constexpr std::string_view kLogTarget = "app_lib::diagnostics";

std::string current_thread_name() {
  char name[64] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') return "<unnamed>";
  return name;
}

std::string local_time_text(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return fmt::format("{}.{:03}", text, ms < 0 ? ms + 1000 : ms);
}

LockAcquisition acquisition_of(const LockHolder& holder) {
  return LockAcquisition{holder.location, holder.thread, holder.acquired_at};
}

}  // namespace

bool diagnostics_switch_value(const char* value) {
  if (value == nullptr) return false;
  const std::string_view text(value);
  if (text == "1") return true;
  if (text.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "true"[i]) return false;
  }
  return true;
}

std::shared_ptr<LockDiagnostics> LockDiagnostics::instance() {
  static const std::shared_ptr<LockDiagnostics> diagnostics = [] {
    const bool on = diagnostics_switch_value(std::getenv("BRANTEL_DIAG"));
    if (on) {
#ifdef NDEBUG
      constexpr bool debug_build = false;
#else
      constexpr bool debug_build = true;
#endif
      log::target(kLogTarget)->info("[watchdog] diagnostics ENABLED (debug_build={}, BRANTEL_DIAG=true)", debug_build);
    }
    return std::make_shared<LockDiagnostics>(on);
  }();
  return diagnostics;
}

LockDiagnostics::LockDiagnostics(bool enabled_at_start) : enabled_(enabled_at_start) {}

void LockDiagnostics::note_lock_acquired(const std::source_location& location) {
  if (!enabled()) return;
  total_acquires_.fetch_add(1, std::memory_order_relaxed);
  const auto now = std::chrono::system_clock::now();
  LockHolder holder{db::format_location(location), current_thread_name(), local_time_text(now), now};
  {
    std::lock_guard lock(last_mutex_);
    last_ = holder;
  }
  std::lock_guard lock(history_mutex_);
  if (history_.size() == kHistoryLimit) history_.pop_front();
  history_.push_back(std::move(holder));
}

void LockDiagnostics::report_slow_lock(std::int64_t waited_ms, const std::source_location& location) {
  slow_acquires_.fetch_add(1, std::memory_order_relaxed);
  std::optional<LockHolder> holder;
  {
    std::lock_guard lock(last_mutex_);
    holder = last_;
  }
  const bool deadlock = waited_ms >= kDeadlockWaitMs;
  if (deadlock) potential_deadlocks_.fetch_add(1, std::memory_order_relaxed);
  const std::string_view label = deadlock ? "POTENTIAL DEADLOCK" : "SLOW LOCK";
  const std::string where = db::format_location(location);
  auto logger = log::target(kLogTarget);
  if (holder) {
    const auto level = deadlock ? spdlog::level::err : spdlog::level::warn;
    logger->log(level, "[watchdog] {}: db.conn() at {} waited {}ms \u2014 current holder: {} on thread '{}' since {}",
                label, where, waited_ms, holder->location, holder->thread, holder->acquired_at);
  } else {
    logger->warn("[watchdog] {}: db.conn() at {} waited {}ms \u2014 no prior holder recorded", label, where, waited_ms);
  }
}

void LockDiagnostics::set_enabled(bool on) {
  enabled_.store(on, std::memory_order_relaxed);
  log::target(kLogTarget)->info(on ? "[watchdog] diagnostics enabled at runtime"
                                   : "[watchdog] diagnostics disabled at runtime");
}

DbLockDiagnostics LockDiagnostics::snapshot() const {
  DbLockDiagnostics out;
  std::optional<LockHolder> last;
  {
    std::lock_guard lock(last_mutex_);
    last = last_;
  }
  {
    std::lock_guard lock(history_mutex_);
    out.history.reserve(history_.size());
    for (const auto& holder : history_) out.history.push_back(acquisition_of(holder));
  }
  if (last) {
    const auto age = std::chrono::system_clock::now() - last->wall;
    const auto age_ms = std::chrono::duration_cast<std::chrono::milliseconds>(age).count();
    out.last_acquire = acquisition_of(*last);
    out.last_acquire_age_ms = static_cast<std::uint64_t>(age_ms < 0 ? 0 : age_ms);
  }
  out.enabled = enabled();
  out.total_acquires = total_acquires_.load(std::memory_order_relaxed);
  out.slow_acquires = slow_acquires_.load(std::memory_order_relaxed);
  out.potential_deadlocks = potential_deadlocks_.load(std::memory_order_relaxed);
  out.uptime_secs = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - created_).count());
  return out;
}

}  // namespace pos::commands
