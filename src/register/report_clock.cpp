#include "register/report_clock.hpp"

#include <cctype>
#include <ctime>
#include <optional>

#include <date/date.h>

namespace pos::register_shifts {
namespace {

// Reads `count` digits at `pos`.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The fields of a date-time without offset; none for anything else.
std::optional<std::tm> bare_local_time(std::string_view text) {
  std::tm tm{};
  const auto year = digits(text, 0, 4);
  const auto month = digits(text, 5, 2);
  const auto day = digits(text, 8, 2);
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
  tm.tm_year = *year - 1900;
  tm.tm_mon = *month - 1;
  tm.tm_mday = *day;
  std::size_t pos = 10;
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
    const auto hour = digits(text, pos + 1, 2);
    const auto minute = digits(text, pos + 4, 2);
    if (!hour || !minute || text[pos + 3] != ':') return std::nullopt;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    pos += 6;
    if (pos < text.size() && text[pos] == ':') {
      const auto second = digits(text, pos + 1, 2);
      if (!second) return std::nullopt;
      tm.tm_sec = *second;
      pos += 3;
      // A fraction of a second is dropped: sale times are whole seconds.
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
      }
    }
  }
  if (pos != text.size()) return std::nullopt;  // an offset, "Z" or anything else
  if (tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
    return std::nullopt;
  tm.tm_isdst = -1;
  return tm;
}

}  // namespace

std::string local_time_text(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string utc_time_text(std::chrono::system_clock::time_point at) {
  return date::format("%F %T", std::chrono::floor<std::chrono::seconds>(at));
}

std::string window_start_utc(std::string_view opened_at) {
  auto local = bare_local_time(opened_at);
  if (!local) return std::string(opened_at);
  const std::time_t seconds = std::mktime(&*local);
  if (seconds == static_cast<std::time_t>(-1)) return std::string(opened_at);
  return utc_time_text(std::chrono::system_clock::from_time_t(seconds));
}

}  // namespace pos::register_shifts
