#include "staff/staff_tasks.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "accounts/audit_log_store.hpp"
#include "staff/shift_exception_engine.hpp"
#include "base/log.hpp"
#include "db/settings.hpp"
#include "staff/alert_delivery.hpp"
#include "staff/mobile_outbox_delivery.hpp"
#include "staff/mobile_outbox_store.hpp"
#include "staff/mobile_summary.hpp"

namespace pos::staff {
namespace {

using namespace std::chrono_literals;

std::mutex hooks_mutex;
StaffTaskHooks installed_hooks = default_staff_task_hooks();

auto app_log() { return log::target("app_lib"); }

std::optional<std::string> setting_or_none(db::Database& db, std::string_view key) {
  auto value = db::read_setting(db, key);
  if (!value) return std::nullopt;
  return *value;
}

// A non-negative decimal integer with an optional leading "+".
std::optional<std::int64_t> parse_minutes(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

double parse_min_amount(const std::optional<std::string>& text) {
  if (!text || text->empty()) return 0.0;
  double value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || !std::isfinite(value)) return 0.0;
  return value;
}

}  // namespace

TaskTime TaskClock::current() const { return now ? now() : std::chrono::system_clock::now(); }

bool TaskClock::wait_until(std::stop_token stop, TaskTime at) const {
  if (sleep_until) return sleep_until(stop, at);
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_until(lock, stop, at, [] { return false; });
  return !stop.stop_requested();
}

StaffTaskHooks default_staff_task_hooks() {
  return StaffTaskHooks{
      .sweep_all_users = [](db::Database& db, std::string_view actor) -> Result<std::int64_t> {
        return staff::sweep_all_users(db, actor, EngineClock{std::chrono::system_clock::now(), process_shop_zone()});
      },
      .build_mobile_summary = [](db::Database& db, double min_amount, TaskTime now) -> Result<MobileSummaryText> {
        const auto payload = TRY(build_mobile_summary(db, Period::today(), min_amount, now));
        return MobileSummaryText{payload.payload_id, json::to_text(payload)};
      },
  };
}

StaffTaskHooks staff_task_hooks() {
  std::lock_guard lock(hooks_mutex);
  return installed_hooks;
}

void set_staff_task_hooks(StaffTaskHooks hooks) {
  const StaffTaskHooks first = default_staff_task_hooks();
  std::lock_guard lock(hooks_mutex);
  installed_hooks.sweep_all_users = hooks.sweep_all_users ? std::move(hooks.sweep_all_users) : first.sweep_all_users;
  installed_hooks.build_mobile_summary =
      hooks.build_mobile_summary ? std::move(hooks.build_mobile_summary) : first.build_mobile_summary;
}

void run_on_schedule(std::stop_token stop, const TaskClock& clock, std::chrono::seconds interval,
                     const std::function<void()>& tick) {
  TaskTime next = clock.current();
  while (!stop.stop_requested()) {
    if (clock.current() < next && !clock.wait_until(stop, next)) return;
    if (stop.stop_requested()) return;
    tick();
    next += interval;
  }
}

void exception_sweep_task(std::stop_token stop, StaffTaskContext context) {
  run_on_schedule(stop, context.clock, 60s, [&] {
    const auto emitted = staff_task_hooks().sweep_all_users(*context.db, "system");
    if (!emitted) {
      app_log()->warn("exception sweep failed: {}", emitted.error().message);
    } else if (*emitted > 0) {
      app_log()->info("exception sweep: emitted {} new exception(s)", *emitted);
    } else {
      app_log()->trace("exception sweep: no new exceptions");
    }
  });
}

void alert_delivery_task(std::stop_token stop, StaffTaskContext context) {
  const auto logger = log::target("app_lib::employees::alerts_delivery");
  run_on_schedule(stop, context.clock, 15s, [&] {
    const auto handled = deliver_pending_owner_alerts(*context.db, context.hand_over, context.clock.current());
    if (!handled) {
      logger->warn("alerts_delivery sweep failed: {}", handled.error().message);
    } else if (*handled > 0) {
      logger->info("alerts_delivery: dispatched {} alert(s)", *handled);
    } else {
      logger->trace("alerts_delivery: nothing pending");
    }
  });
}

void mobile_delivery_task(std::stop_token stop, StaffTaskContext context) {
  const auto logger = log::target("app_lib::employees::mobile_delivery");
  std::uint64_t ticks = 0;
  run_on_schedule(stop, context.clock, 5s, [&] {
    const auto handled = run_mobile_delivery_pass(*context.db, context.hand_over, context.clock.current());
    if (!handled) {
      logger->warn("mobile_delivery sweep failed: {}", handled.error().message);
    } else if (*handled > 0) {
      logger->info("mobile_delivery: dispatched {} payload(s)", *handled);
    } else {
      logger->trace("mobile_delivery: nothing pending");
    }
    if (++ticks % 60 != 0) return;
    const auto purged = purge_mobile_outbox(*context.db, kMobileOutboxKeepHours, context.clock.current());
    if (!purged) {
      logger->warn("mobile_delivery gc failed: {}", purged.error().message);
    } else if (*purged > 0) {
      logger->info("mobile_delivery: gc removed {} expired row(s)", *purged);
    }
  });
}

std::chrono::seconds owner_visibility_wait(db::Database& db) {
  const auto stored = setting_or_none(db, "mobile_owner_visibility_interval_minutes");
  std::optional<std::int64_t> minutes = stored ? parse_minutes(*stored) : std::nullopt;
  const std::int64_t m = minutes.value_or(60);
  const std::int64_t most = std::numeric_limits<std::int64_t>::max() / 60;
  return std::chrono::seconds(std::max<std::int64_t>(std::min(m, most) * 60, 60));
}

void owner_visibility_turn(const StaffTaskContext& context, bool& was_on) {
  db::Database& db = *context.db;
  const auto enabled = setting_or_none(db, "mobile_owner_visibility_enabled");
  const bool on = enabled && (*enabled == "1" || *enabled == "true");
  const TaskTime now = context.clock.current();
  if (!on) {
    if (was_on) {
      (void)accounts::db_add_audit_entry(
          db, accounts::audit_entry_id("audit-mobsum-disabled-", now, accounts::RandomPart::Hex8),
          accounts::AuditRow{.action = "feature.disabled",
                             .user = "system",
                             .details = "Mobile owner visibility disabled — generation stopped, in-flight payloads "
                                        "will still deliver",
                             .entity_type = "feature",
                             .entity_id = "mobile_owner_visibility",
                             .old_value = "enabled",
                             .new_value = "disabled",
                             .severity = "medium"},
          now);
    }
    was_on = false;
    return;
  }
  was_on = true;
  const double min_amount = parse_min_amount(setting_or_none(db, "mobile_min_amount"));
  const std::string channel = setting_or_none(db, "mobile_owner_visibility_channel").value_or("pull");
  const auto summary = staff_task_hooks().build_mobile_summary(db, min_amount, now);
  if (!summary) {
    app_log()->warn("mobile_summary build failed: {}", summary.error().message);
    return;
  }
  if (auto queued = enqueue_mobile_summary(db, summary->payload_id, summary->json_text, channel); !queued)
    app_log()->warn("mobile_summary enqueue failed: {}", queued.error().message);
}

void owner_visibility_generator(std::stop_token stop, StaffTaskContext context) {
  bool was_on = false;
  while (!stop.stop_requested()) {
    const TaskTime at = context.clock.current() + owner_visibility_wait(*context.db);
    if (!context.clock.wait_until(stop, at)) return;
    owner_visibility_turn(context, was_on);
  }
}

}  // namespace pos::staff
