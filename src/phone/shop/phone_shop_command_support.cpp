#include "phone/shop/phone_shop_command_support.hpp"

#include <cstdlib>
#include <string>

#include <date/date.h>
#include <fmt/format.h>

#include "base/time_text.hpp"
#include "db/statement.hpp"
#include "phone/legacy_json.hpp"
#include "phone/shop/phone_shop_key_readers.hpp"
#include "phone/shop/phone_shop_lookups.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kNotIso = "scheduled_at must be an ISO-8601 timestamp (e.g. 2026-03-01T10:00:00Z)";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "YYYY-MM-DD?HH:MM:SS" with `separator` at position 10.
bool has_naive_shape(std::string_view text, char separator) {
  if (text.size() < 19 || text[10] != separator) return false;
  for (std::size_t i : {4u, 7u}) {
    if (text[i] != '-') return false;
  }
  for (std::size_t i : {13u, 16u}) {
    if (text[i] != ':') return false;
  }
  for (std::size_t i = 0; i < 19; ++i) {
    if (i == 4 || i == 7 || i == 10 || i == 13 || i == 16) continue;
    if (!is_digit(text[i])) return false;
  }
  return true;
}

}  // namespace

Result<ScheduleTime> parse_schedule_time(std::string_view text) {
  std::string_view trimmed = trim_unicode(text);
  if (trimmed.empty()) return refuse("scheduled_at is required");
  if (auto instant = parse_rfc3339(trimmed)) {
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(*instant);
  }
  // Without an offset: "T" with an optional fraction, or a blank without one.
  bool naive = false;
  if (has_naive_shape(trimmed, 'T')) {
    std::string_view rest = trimmed.substr(19);
    naive = rest.empty() || (rest.size() >= 2 && rest[0] == '.' &&
                             rest.substr(1).find_first_not_of("0123456789") == std::string_view::npos);
  } else if (has_naive_shape(trimmed, ' ')) {
    naive = trimmed.size() == 19;
  }
  if (naive) {
    if (auto instant = parse_rfc3339(std::string(trimmed) + "Z")) {
      return std::chrono::time_point_cast<std::chrono::nanoseconds>(*instant);
    }
  }
  return refuse(kNotIso);
}

Result<std::string> normalize_scheduled_at(std::string_view text) {
  ScheduleTime instant = TRY(parse_schedule_time(text));
  return date::format("%FT%TZ", std::chrono::floor<std::chrono::milliseconds>(instant));
}

Result<void> check_loaner_uniqueness(db::Connection& connection, const std::optional<std::string>& own_id,
                                     std::string_view imei, bool in_use,
                                     const std::optional<std::string>& service_order_id) {
  if (!imei.empty()) {
    if (TRY(select_other_loaner_with_imei(connection, imei, own_id))) {
      return refuse("another loaner already uses this IMEI — loaner IMEIs must be unique");
    }
  }
  if (in_use && service_order_id) {
    if (TRY(select_other_active_loaner_for_service_order(connection, *service_order_id, own_id))) {
      return refuse("this service order already has an active loaner assignment");
    }
  }
  return {};
}

Result<void> check_appointment_clash(db::Connection& connection, const std::optional<std::string>& own_id,
                                     std::string_view scheduled_at, std::string_view status) {
  if (status != "scheduled") return {};
  ScheduleTime mine = TRY(parse_schedule_time(scheduled_at));
  auto others = TRY(read_scheduled_appointments(connection, own_id));
  for (const ScheduledAppointment& other : others) {
    auto theirs = parse_schedule_time(other.scheduled_at);
    if (!theirs) continue;
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(mine - *theirs);
    auto minutes = std::chrono::duration_cast<std::chrono::minutes>(seconds).count();
    if (std::llabs(minutes) < kAppointmentSlotMinutes) {
      return refuse(fmt::format("appointment collides with scheduled slot {} (within {} minutes)", other.id,
                                kAppointmentSlotMinutes));
    }
  }
  return {};
}

}  // namespace pos::phone
