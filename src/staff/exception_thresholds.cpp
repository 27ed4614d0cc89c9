#include "staff/exception_thresholds.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "db/settings.hpp"

namespace pos::staff {
namespace {

constexpr std::array<std::string_view, 5> kKeys{kLateMinutesKey, kEarlyLeaveMinutesKey, kOvertimeHoursKey,
                                                kAutoCloseHoursKey, kLateDetectionModeKey};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A signed 64-bit decimal: one optional sign, then digits only.
Result<std::int64_t> parse_whole(std::string_view text) {
  if (text.empty()) return fail("cannot parse integer from empty string");
  std::size_t pos = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    pos = 1;
  }
  if (pos == text.size()) return fail("invalid digit found in string");
  for (std::size_t i = pos; i < text.size(); ++i)
    if (!is_digit(text[i])) return fail("invalid digit found in string");
  // Accumulate toward the sign so that the most negative value still reads.
  std::int64_t value = 0;
  for (std::size_t i = pos; i < text.size(); ++i) {
    const int digit = text[i] - '0';
    if (negative) {
      if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
        return fail("number too small to fit in target type");
      value = value * 10 - digit;
    } else {
      if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
        return fail("number too large to fit in target type");
      value = value * 10 + digit;
    }
  }
  return value;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A decimal real: sign, digits with an optional fraction (5, 5., .5), an
// optional exponent; or inf, infinity, nan in any case. No spaces.
Result<double> parse_real(std::string_view text) {
  if (text.empty()) return fail("cannot parse float from empty string");
  std::string_view body = text;
  bool negative = false;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity"))
    return sign * std::numeric_limits<double>::infinity();
  if (equals_ignoring_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  std::size_t pos = 0, digits = 0;
  while (pos < body.size() && is_digit(body[pos])) ++pos, ++digits;
  if (pos < body.size() && body[pos] == '.') {
    ++pos;
    while (pos < body.size() && is_digit(body[pos])) ++pos, ++digits;
  }
  if (digits == 0) return fail("invalid float literal");
  if (pos < body.size() && (body[pos] == 'e' || body[pos] == 'E')) {
    ++pos;
    if (pos < body.size() && (body[pos] == '+' || body[pos] == '-')) ++pos;
    const std::size_t exponent_start = pos;
    while (pos < body.size() && is_digit(body[pos])) ++pos;
    if (pos == exponent_start) return fail("invalid float literal");
  }
  if (pos != body.size()) return fail("invalid float literal");
  double value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: an overflow reads as infinity, an
    // underflow (a negative exponent) as zero.
    const auto e = body.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
    return tiny ? sign * 0.0 : sign * std::numeric_limits<double>::infinity();
  }
  if (ec != std::errc() || end != body.data() + body.size()) return fail("invalid float literal");
  return sign * value;
}

// A stored text that does not read leaves the field as it was.
ExceptionThresholds assign(ExceptionThresholds set, std::string_view key, std::string_view text) {
  if (key == kLateMinutesKey || key == kEarlyLeaveMinutesKey) {
    auto value = parse_whole(text);
    if (!value) return set;
    (key == kLateMinutesKey ? set.late_minutes : set.early_leave_minutes) = *value;
  } else if (key == kOvertimeHoursKey || key == kAutoCloseHoursKey) {
    auto value = parse_real(text);
    if (!value) return set;
    (key == kOvertimeHoursKey ? set.overtime_hours : set.auto_close_hours) = *value;
  } else if (key == kLateDetectionModeKey) {
    set.late_detection = text == "on_completion" ? LateDetectionMode::OnCompletion : LateDetectionMode::RealTime;
  }
  return set;
}

bool within(double value, double low, double high) { return value >= low && value <= high; }

}  // namespace

std::string plain_decimal(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::array<char, 400> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (ec != std::errc()) return fmt::format("{}", value);
  return std::string(buffer.data(), end);
}

Result<void> validate_thresholds(const ExceptionThresholds& t) {
  if (t.late_minutes < 0 || t.late_minutes > 240)
    return fail(fmt::format("late_minutes={} out of range [0, 240]", t.late_minutes));
  if (t.early_leave_minutes < 0 || t.early_leave_minutes > 240)
    return fail(fmt::format("early_leave_minutes={} out of range [0, 240]", t.early_leave_minutes));
  if (!within(t.overtime_hours, 0.0, 24.0))
    return fail(fmt::format("overtime_hours={} out of range [0.0, 24.0]", plain_decimal(t.overtime_hours)));
  if (!within(t.auto_close_hours, 1.0, 72.0))
    return fail(fmt::format("auto_close_hours={} out of range [1.0, 72.0]", plain_decimal(t.auto_close_hours)));
  return {};
}

ExceptionThresholds load_exception_thresholds(const db::Database& db) {
  // Each key on its own: a stored value that does not read, or lies outside
  // its bounds, gives that field's default and leaves the others as stored.
  ExceptionThresholds loaded;
  for (const auto key : kKeys) {
    auto stored = db::read_setting(db, key);
    if (!stored || !*stored) continue;
    const ExceptionThresholds candidate = assign(loaded, key, **stored);
    if (validate_thresholds(candidate)) loaded = candidate;
  }
  return loaded;
}

Result<std::string> save_threshold_setting(const db::Database& db, std::string_view key, std::string_view value) {
  bool known = false;
  std::string allowed;
  for (const auto k : kKeys) {
    known = known || k == key;
    if (!allowed.empty()) allowed += ", ";
    allowed += fmt::format("\"{}\"", k);
  }
  if (!known) return fail(fmt::format("Unknown exception threshold key: {} (allowed: [{}])", key, allowed));

  ExceptionThresholds set = load_exception_thresholds(db);
  if (key == kLateMinutesKey || key == kEarlyLeaveMinutesKey) {
    auto parsed = parse_whole(value);
    if (!parsed) return fail(fmt::format("{} must be an integer: {}", key.substr(10), parsed.error().message));
    (key == kLateMinutesKey ? set.late_minutes : set.early_leave_minutes) = *parsed;
  } else if (key == kOvertimeHoursKey || key == kAutoCloseHoursKey) {
    auto parsed = parse_real(value);
    if (!parsed) return fail(fmt::format("{} must be a decimal: {}", key.substr(10), parsed.error().message));
    (key == kOvertimeHoursKey ? set.overtime_hours : set.auto_close_hours) = *parsed;
  } else {
    if (value != "on_completion" && value != "real_time")
      return fail(fmt::format("late_detection_mode must be 'real_time' or 'on_completion', got '{}'", value));
  }
  TRY(validate_thresholds(set));
  if (auto written = db::write_setting(db, key, value); !written)
    return fail("Failed to persist setting: " + written.error().message);
  return std::string(value);
}

json::Value thresholds_json(const ExceptionThresholds& t) {
  json::Object object;
  object.set("late_minutes", json::Value(t.late_minutes));
  object.set("early_leave_minutes", json::Value(t.early_leave_minutes));
  object.set("overtime_hours", json::Value(t.overtime_hours));
  object.set("auto_close_hours", json::Value(t.auto_close_hours));
  object.set("late_detection_mode",
             json::Value(t.late_detection == LateDetectionMode::OnCompletion ? "on_completion" : "real_time"));
  return json::Value(std::move(object));
}

}  // namespace pos::staff
