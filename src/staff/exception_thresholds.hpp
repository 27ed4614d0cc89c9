// How strictly worked time is held against the plan: five shop settings,
// loaded afresh for every evaluation and always valid once loaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::staff {

enum class LateDetectionMode { RealTime, OnCompletion };

struct ExceptionThresholds {
  std::int64_t late_minutes = 5;
  std::int64_t early_leave_minutes = 5;
  double overtime_hours = 0.5;
  double auto_close_hours = 16.0;
  LateDetectionMode late_detection = LateDetectionMode::RealTime;
};

inline constexpr std::string_view kLateMinutesKey = "exception_late_minutes";
inline constexpr std::string_view kEarlyLeaveMinutesKey = "exception_early_leave_minutes";
inline constexpr std::string_view kOvertimeHoursKey = "exception_overtime_hours";
inline constexpr std::string_view kAutoCloseHoursKey = "exception_auto_close_hours";
inline constexpr std::string_view kLateDetectionModeKey = "exception_late_detection_mode";

// The stored settings; a missing, unreadable, malformed or out-of-range one
// gives its own default, the valid ones are kept.
ExceptionThresholds load_exception_thresholds(const db::Database& db);

// The first bound a field breaks, as "late_minutes=300 out of range [0, 240]".
Result<void> validate_thresholds(const ExceptionThresholds& thresholds);

// Checks `value` for `key` against the loaded set and stores it as received;
// answers the stored text.
Result<std::string> save_threshold_setting(const db::Database& db, std::string_view key, std::string_view value);

// {"auto_close_hours", "early_leave_minutes", "late_detection_mode", "late_minutes", "overtime_hours"}.
json::Value thresholds_json(const ExceptionThresholds& thresholds);

// A real in its shortest plain decimal form: 24.5, 100, inf, -inf, NaN.
std::string plain_decimal(double value);

}  // namespace pos::staff
