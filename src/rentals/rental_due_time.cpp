#include "rentals/rental_due_time.hpp"

#include <charconv>
#include <ctime>

namespace pos::rentals {
namespace {

using namespace std::chrono;

struct Cursor {
  std::string_view text;
  std::size_t at = 0;

  bool done() const { return at == text.size(); }
  bool take(char c) {
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  // Exactly `width` digits.
  std::optional<int> digits(std::size_t width) {
    if (text.size() - at < width) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const char c = text[at + i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    at += width;
    return value;
  }
};

// A local calendar time as the instant the shop's time zone gives it.
std::optional<system_clock::time_point> local_instant(const year_month_day& date, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = static_cast<int>(date.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return system_clock::from_time_t(t);
}

}  // namespace

std::optional<system_clock::time_point> overdue_from(std::string_view due_at) {
  Cursor c{due_at};
  const auto y = c.digits(4);
  if (!y || !c.take('-')) return std::nullopt;
  const auto m = c.digits(2);
  if (!m || !c.take('-')) return std::nullopt;
  const auto d = c.digits(2);
  if (!d) return std::nullopt;
  const year_month_day date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
  if (!date.ok()) return std::nullopt;
  if (c.done()) {
    // Due by the end of that day: overdue from the next local midnight.
    return local_instant(year_month_day{sys_days{date} + days{1}}, 0, 0, 0);
  }
  if (!c.take('T') && !c.take('t') && !c.take(' ')) return std::nullopt;
  const auto hh = c.digits(2);
  if (!hh || !c.take(':')) return std::nullopt;
  const auto mm = c.digits(2);
  if (!mm) return std::nullopt;
  int ss = 0;
  nanoseconds fraction{0};
  if (c.take(':')) {
    const auto s = c.digits(2);
    if (!s) return std::nullopt;
    ss = *s;
    if (c.take('.')) {
      std::int64_t scale = 100'000'000;
      std::size_t count = 0;
      while (!c.done() && c.text[c.at] >= '0' && c.text[c.at] <= '9') {
        fraction += nanoseconds{(c.text[c.at] - '0') * scale};
        scale /= 10;
        ++c.at;
        ++count;
      }
      if (count == 0) return std::nullopt;
    }
  }
  if (*hh > 23 || *mm > 59 || ss > 59) return std::nullopt;
  std::optional<system_clock::time_point> due;
  if (c.done()) {
    due = local_instant(date, *hh, *mm, ss);
  } else {
    int offset_minutes = 0;
    if (c.take('Z') || c.take('z')) {
      offset_minutes = 0;
    } else {
      const bool plus = c.take('+');
      if (!plus && !c.take('-')) return std::nullopt;
      const auto oh = c.digits(2);
      if (!oh) return std::nullopt;
      c.take(':');
      const auto om = c.digits(2);
      if (!om || *oh > 23 || *om > 59) return std::nullopt;
      offset_minutes = (plus ? 1 : -1) * (*oh * 60 + *om);
    }
    if (!c.done()) return std::nullopt;
    due = system_clock::time_point{sys_days{date}} + hours{*hh} + minutes{*mm} + seconds{ss} -
          minutes{offset_minutes};
  }
  if (!due) return std::nullopt;
  return *due + fraction + nanoseconds{1};
}

}  // namespace pos::rentals
