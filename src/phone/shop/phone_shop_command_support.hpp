// Checks the record commands share beyond the conventions: appointment times
// (read leniently, stored with milliseconds and "Z"), the loaner IMEI and
// service-order rules, and the 30-minute distance between scheduled
// appointments.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::phone {

using ScheduleTime = std::chrono::sys_time<std::chrono::nanoseconds>;

// RFC 3339 (offset applied), or "YYYY-MM-DDTHH:MM:SS[.fraction]" or
// "YYYY-MM-DD HH:MM:SS" taken as UTC. Refusals: "scheduled_at is required",
// "scheduled_at must be an ISO-8601 timestamp (e.g. 2026-03-01T10:00:00Z)".
Result<ScheduleTime> parse_schedule_time(std::string_view text);
// The instant as "YYYY-MM-DDTHH:MM:SS.mmmZ".
Result<std::string> normalize_scheduled_at(std::string_view text);

// A non-empty IMEI held (trimmed, ASCII case ignored) by another loaner:
// "another loaner already uses this IMEI — loaner IMEIs must be unique"; an
// in-use loaner for a service order another in-use loaner serves: "this
// service order already has an active loaner assignment".
Result<void> check_loaner_uniqueness(db::Connection& connection, const std::optional<std::string>& own_id,
                                     std::string_view imei, bool in_use,
                                     const std::optional<std::string>& service_order_id);

inline constexpr int kAppointmentSlotMinutes = 30;

// For the status "scheduled" only: another scheduled appointment less than 30
// whole minutes away refuses with "appointment collides with scheduled slot
// {id} (within 30 minutes)"; stored times that do not read are skipped.
Result<void> check_appointment_clash(db::Connection& connection, const std::optional<std::string>& own_id,
                                     std::string_view scheduled_at, std::string_view status);

}  // namespace pos::phone
