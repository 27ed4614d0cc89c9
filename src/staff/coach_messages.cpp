#include "staff/coach_messages.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "base/log.hpp"
#include "json/writer.hpp"
#include "staff/employee_notification_store.hpp"
#include "staff/owner_alert_store.hpp"

namespace pos::staff {
namespace {

constexpr std::string_view kLogTarget = "app_lib::employees::employee_coach";

struct Message {
  std::string title, body, severity;
};

std::optional<Message> exception_message(const DetectedException& e) {
  switch (e.kind) {
    case ExceptionKind::Late:
      return Message{"You're showing as late today",
                     fmt::format("Your time clock recorded a {}-minute delay against your scheduled start. Tap to "
                                 "review or correct it.",
                                 e.magnitude_minutes),
                     "medium"};
    case ExceptionKind::EarlyLeave:
      return Message{"You left early today",
                     fmt::format("We logged you clocking out {} minutes before the end of your shift. Let your "
                                 "manager know if this was planned.",
                                 e.magnitude_minutes),
                     "medium"};
    case ExceptionKind::NoShow:
      return Message{"You missed a scheduled shift",
                     "We didn't see a clock-in for a shift you were scheduled for. Tap to view the shift details.",
                     "high"};
    case ExceptionKind::UnscheduledClockIn:
      return std::nullopt;
    case ExceptionKind::Overtime:
      return Message{"You're approaching overtime",
                     fmt::format("You're {} minutes past the regular shift threshold. Wrap up cleanly to keep your "
                                 "hours accurate.",
                                 e.magnitude_minutes),
                     "low"};
    case ExceptionKind::MissingClockOut:
      return Message{"Don't forget to clock out", "Your last shift is still open. Tap to clock out or fix the entry.",
                     "high"};
  }
  return std::nullopt;
}

struct SignalText {
  std::string_view type, title, body;
};

constexpr SignalText kSignalTexts[] = {
    {"void_rate_high", "Heads-up on void count",
     "Your void rate is higher than usual today. Review recent voids to make sure each one is legitimate."},
    {"refund_rate_high", "Heads-up on refund count",
     "Your refund rate is trending high. Tap to review recent refunds before they show up on the owner's dashboard."},
    {"large_discount_applied", "Large discount applied",
     "We logged an unusually large discount on a recent sale. Make sure it's documented if it was intentional."},
    {"late_streak_3", "Lateness streak detected",
     "Your last few shifts started late. A small head start tomorrow keeps you in the clear."},
    {"no_show", "Missed shift on record",
     "Your schedule shows a shift without a matching clock-in. Tap to review or fix it."},
    {"overtime_streak", "Overtime streak",
     "You've been racking up overtime lately. Pace yourself so the hours stay healthy."},
};

json::Value optional_id(std::optional<std::int64_t> id) { return id ? json::Value(*id) : json::Value(); }

}  // namespace

void coach_shift_exception(db::Database& db, const DetectedException& e, std::int64_t exception_id) {
  const auto message = exception_message(e);
  if (!message) return;
  json::Object details;
  details.set("kind", json::Value(exception_kind_text(e.kind)));
  details.set("magnitude_minutes", json::Value(e.magnitude_minutes));
  details.set("schedule_shift_id", optional_id(e.schedule_shift_id));
  details.set("time_shift_id", optional_id(e.time_shift_id));
  NewEmployeeNotification n;
  n.user_id = e.user_id;
  n.kind = "shift_exception";
  n.severity = message->severity;
  n.title = message->title;
  n.body = message->body;
  n.exception_id = exception_id;
  n.action_link = fmt::format("/employees/{}?section=exceptions", e.user_id);
  n.details_json = json::json_value_to_text(json::Value(std::move(details)));
  if (auto done = insert_employee_notification(db, n); !done)
    log::target(kLogTarget)
        ->warn("employee_coach: failed to insert exception notification for user {}: {}", e.user_id,
               done.error().message);
}

void coach_behavior_signal(db::Database& db, const BehaviorSignal& s) {
  if (s.polarity != -1) return;
  NewEmployeeNotification n;
  const auto* known = std::ranges::find(kSignalTexts, s.signal_type, &SignalText::type);
  if (known != std::end(kSignalTexts)) {
    n.title = known->title;
    n.body = known->body;
  } else {
    std::string spaced = s.signal_type;
    std::ranges::replace(spaced, '_', ' ');
    n.title = "Heads-up: " + spaced;
    n.body = "Tap to view the details on your dashboard.";
  }
  json::Object details;
  details.set("period_end", json::Value(s.period_end));
  details.set("period_start", json::Value(s.period_start));
  details.set("signal_type", json::Value(s.signal_type));
  details.set("weight", json::Value(s.weight));
  n.user_id = s.user_id;
  n.kind = "behavior_signal";
  n.severity = std::string(severity_for_weight(s.weight));
  n.signal_type = s.signal_type;
  n.action_link = fmt::format("/employees/{}?section=signals", s.user_id);
  n.details_json = json::json_value_to_text(json::Value(std::move(details)));
  if (auto done = insert_employee_notification(db, n); !done)
    log::target(kLogTarget)
        ->warn("employee_coach: failed to insert signal notification for user {}: {}", s.user_id, done.error().message);
}

}  // namespace pos::staff
