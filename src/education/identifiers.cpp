#include "education/identifiers.hpp"

#include <array>
#include <cstdint>
#include <span>

#include <date/date.h>

#include "base/crypto_text.hpp"
#include "base/time_text.hpp"
#include "db/value_helpers.hpp"

namespace pos::education {

namespace {

// The random parts come from the strong generator in blocks: one call per id
// costs more than the row it names when a generation makes thousands.
std::span<const std::uint8_t> next_random_part() {
  constexpr std::size_t kPart = 12;
  thread_local std::array<std::uint8_t, kPart * 128> block{};
  thread_local std::size_t used = block.size();
  if (used == block.size()) {
    random_bytes(block);
    used = 0;
  }
  std::span<const std::uint8_t> chunk(block.data() + used, kPart);
  used += kPart;
  return chunk;
}

}  // namespace

std::string new_prefixed_id(std::string_view prefix, std::chrono::system_clock::time_point at) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  const auto random = next_random_part();
  std::string id(prefix);
  id += '-';
  id += std::to_string(ms);
  id += '-';
  id += lower_hex(random);
  return id;
}

std::string new_prefixed_id(std::string_view prefix) {
  return new_prefixed_id(prefix, std::chrono::system_clock::now());
}

std::string education_timestamp(std::chrono::system_clock::time_point at) { return rfc3339_utc(at); }

namespace {

bool digits(std::string_view text, std::size_t from, std::size_t count, int& out) {
  out = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::optional<std::chrono::sys_days> parse_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int y = 0, m = 0, d = 0;
  if (!digits(text, 0, 4, y) || !digits(text, 5, 2, m) || !digits(text, 8, 2, d)) return std::nullopt;
  const date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(m)},
                                 date::day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days(date::sys_days(ymd).time_since_epoch());
}

namespace {

// Digits written by hand: dates are formatted once per generated session, and
// a stream-based formatter costs more than the insert it feeds.
void put_digits(std::string& out, unsigned value, int width) {
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

}  // namespace

std::string format_iso_date(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd{day};
  std::string out;
  out.reserve(10);
  put_digits(out, static_cast<unsigned>(static_cast<int>(ymd.year())), 4);
  out += '-';
  put_digits(out, static_cast<unsigned>(ymd.month()), 2);
  out += '-';
  put_digits(out, static_cast<unsigned>(ymd.day()), 2);
  return out;
}

std::string format_iso_month(std::chrono::sys_days day) { return format_iso_date(day).substr(0, 7); }

std::chrono::sys_days utc_day(std::chrono::system_clock::time_point at) {
  return std::chrono::floor<std::chrono::days>(at);
}

std::string default_pipeline_status() { return "enrolled"; }
std::string default_enrollment_initial_status() { return "active"; }

std::string overdue_age_bucket(std::string_view due_date, std::string_view as_of_date) {
  const auto due = parse_iso_date(due_date);
  const auto as_of = parse_iso_date(as_of_date);
  if (!due || !as_of) return "unknown";
  const auto days = (*as_of - *due).count();
  if (days <= 30) return "0_30";
  if (days <= 60) return "31_60";
  return "61_plus";
}

std::string normalize_csv_header(std::string_view cell) {
  std::string_view text = db::trim_unicode(cell);
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
    else if (c == '-' || c == ' ') out += '_';
    else out += c;
  }
  return out;
}

}  // namespace pos::education
