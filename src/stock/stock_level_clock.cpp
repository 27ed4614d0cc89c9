#include "stock/stock_level_clock.hpp"

#include <cstdio>

#include "db/db_error.hpp"

namespace pos::stock {
namespace {

using namespace std::chrono;

bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::string utc_sql_time(system_clock::time_point at) {
  const auto day = floor<days>(at);
  const year_month_day ymd{day};
  const hh_mm_ss clock{floor<seconds>(at - day)};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

Result<std::string> dead_stock_cutoff(system_clock::time_point now, std::int64_t days_back) {
  // Checked before any arithmetic, so no count of days can overflow.
  constexpr std::int64_t kSpan = 4'000'000;
  const auto refused = [] { return db::sql_invalid_input_error_copy("Dead-stock threshold is out of range"); };
  if (days_back > kSpan || days_back < -kSpan) return refused();
  const auto cutoff = floor<seconds>(now) - days{days_back};
  const auto year = static_cast<int>(year_month_day{floor<days>(cutoff)}.year());
  if (year < 1 || year > 9999) return refused();
  return utc_sql_time(cutoff);
}

std::optional<system_clock::time_point> parse_sale_time(std::string_view text) {
  int y, mo, d, h, mi, s;
  if (text.size() < 19 || !digits(text, 0, 4, y) || text[4] != '-' || !digits(text, 5, 2, mo) || text[7] != '-' ||
      !digits(text, 8, 2, d) || (text[10] != ' ' && text[10] != 'T') || !digits(text, 11, 2, h) || text[13] != ':' ||
      !digits(text, 14, 2, mi) || text[16] != ':' || !digits(text, 17, 2, s))
    return std::nullopt;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  std::size_t at = 19;
  if (at < text.size() && text[at] == '.') {
    const auto start = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == start) return std::nullopt;
  }
  seconds offset{0};
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int oh, om;
    if (!digits(text, at + 1, 2, oh) || at + 3 >= text.size() || text[at + 3] != ':' || !digits(text, at + 4, 2, om) ||
        oh > 23 || om > 59)
      return std::nullopt;
    offset = hours{oh} + minutes{om};
    if (text[at] == '-') offset = -offset;
    at += 6;
  }
  if (at != text.size()) return std::nullopt;
  return sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} - offset;
}

}  // namespace pos::stock
