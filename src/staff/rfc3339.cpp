#include "staff/rfc3339.hpp"

#include <cstdint>

#include "base/time_text.hpp"

namespace pos::staff {

std::optional<Instant> parse_sql_date_time(std::string_view text) {
  // Same fields as RFC 3339 with a blank separator and no zone: lend it a "Z".
  if (text.size() != 19 || text[10] != ' ') return std::nullopt;
  std::string zoned(text);
  zoned += 'Z';
  auto read = parse_rfc3339(zoned);
  if (!read) return std::nullopt;
  return *read;
}

std::string write_rfc3339_utc(Instant at) { return rfc3339_utc(at); }

namespace {

struct Split {
  std::int64_t seconds;
  std::int64_t nanos;  // 0..999'999'999
};

Split split(Instant at) {
  using namespace std::chrono;
  const auto whole = floor<seconds>(at.time_since_epoch());
  return {whole.count(), duration_cast<nanoseconds>(at.time_since_epoch() - whole).count()};
}

}  // namespace

double hours_between(Instant from, Instant to) {
  const Split a = split(from), b = split(to);
  return (static_cast<double>(b.seconds - a.seconds) + static_cast<double>(b.nanos - a.nanos) / 1e9) / 3600.0;
}

std::int64_t whole_seconds_between(Instant from, Instant to) {
  const Split a = split(from), b = split(to);
  return (b.seconds - a.seconds) - (b.nanos < a.nanos ? 1 : 0);
}

}  // namespace pos::staff
