// The four long-running tasks of staff performance, started by the set-up
// step: the shift exception sweep (every 60 s, the first at once), owner
// alert delivery (15 s), mobile summary delivery (5 s, with a purge of
// finished rows every 60th tick) and the owner-visibility generator (at the
// configured interval). Each runs its passes one at a time, logs a failed
// pass and tries again at the next tick, until its stop token is set.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/alert_handover.hpp"

namespace pos::staff {

using TaskTime = std::chrono::system_clock::time_point;

// The tasks' clock. Empty members mean the system clock and a real wait;
// tests pin both so that ticks follow one another without waiting.
struct TaskClock {
  std::function<TaskTime()> now;
  // Waits until `at`; false when the stop token was set first.
  std::function<bool(std::stop_token, TaskTime)> sleep_until;

  TaskTime current() const;
  bool wait_until(std::stop_token stop, TaskTime at) const;
};

struct StaffTaskContext {
  db::Database* db = nullptr;
  TaskClock clock;
  NotificationHandOver hand_over;
};

// A built owner summary: its id and its compact JSON text.
struct MobileSummaryText {
  std::string payload_id;
  std::string json_text;
};

// The work that other parts of staff performance provide to the tasks.
struct StaffTaskHooks {
  // Runs the exception engine over every user as `actor`; answers the number
  // of new exceptions.
  std::function<Result<std::int64_t>(db::Database& db, std::string_view actor)> sweep_all_users;
  // Builds the owner summary of "today" with the minimum amount at `now`.
  std::function<Result<MobileSummaryText>(db::Database& db, double min_amount, TaskTime now)> build_mobile_summary;
};

// The installed forms: the sweep is the exception engine on the system clock;
// the summary is today's owner summary.
StaffTaskHooks default_staff_task_hooks();
StaffTaskHooks staff_task_hooks();
// Installs `hooks`; an empty member keeps the first form.
void set_staff_task_hooks(StaffTaskHooks hooks);

// Calls `tick` at the start and then on a fixed schedule of `interval`;
// ticks that fell due while one ran follow at once, so none is skipped and
// none overlaps. Returns when the stop token is set.
void run_on_schedule(std::stop_token stop, const TaskClock& clock, std::chrono::seconds interval,
                     const std::function<void()>& tick);

void exception_sweep_task(std::stop_token stop, StaffTaskContext context);
void alert_delivery_task(std::stop_token stop, StaffTaskContext context);
void mobile_delivery_task(std::stop_token stop, StaffTaskContext context);
void owner_visibility_generator(std::stop_token stop, StaffTaskContext context);

// The generator's pieces: the wait before a turn (the setting
// "mobile_owner_visibility_interval_minutes", 60 when unreadable, never
// below 60 seconds) and one turn, which remembers whether the feature was on.
std::chrono::seconds owner_visibility_wait(db::Database& db);
void owner_visibility_turn(const StaffTaskContext& context, bool& was_on);

}  // namespace pos::staff
