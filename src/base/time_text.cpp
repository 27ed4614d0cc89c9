#include "base/time_text.hpp"

#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace pos {

std::string rfc3339_utc(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<nanoseconds>(at.time_since_epoch());
  const auto day = floor<days>(since_epoch);
  const year_month_day date{sys_days{day}};
  const auto in_day = since_epoch - day;
  const auto second = floor<seconds>(in_day);
  const hh_mm_ss<seconds> clock{second};
  const std::int64_t fraction = (in_day - second).count();  // nanoseconds, 0..999'999'999

  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                clock.hours().count(), clock.minutes().count(), clock.seconds().count());
  if (fraction % 1'000'000'000 == 0) {
    // whole second: no fraction
  } else if (fraction % 1'000'000 == 0) {
    out += fmt::format(".{:03}", fraction / 1'000'000);
  } else if (fraction % 1'000 == 0) {
    out += fmt::format(".{:06}", fraction / 1'000);
  } else {
    out += fmt::format(".{:09}", fraction);
  }
  out += "+00:00";
  return out;
}

std::string rfc3339_utc_now() { return rfc3339_utc(std::chrono::system_clock::now()); }

namespace {

constexpr const char* kInvalid = "input contains invalid characters";
constexpr const char* kPremature = "premature end of input";
constexpr const char* kTrailing = "trailing input";
constexpr const char* kOutOfRange = "input is out of range";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A left-to-right reader: every step either consumes what it expects or says
// why it cannot.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  Result<int> digits(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (at_ >= text_.size()) return fail(kPremature);
      if (!is_digit(text_[at_])) return fail(kInvalid);
      value = value * 10 + (text_[at_++] - '0');
    }
    return value;
  }

  // One of `accepted`; answers the character found.
  Result<char> one_of(std::string_view accepted) {
    if (at_ >= text_.size()) return fail(kPremature);
    const char c = text_[at_];
    if (accepted.find(c) == std::string_view::npos) return fail(kInvalid);
    ++at_;
    return c;
  }

  bool next_is(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool next_is_digit() const { return at_ < text_.size() && is_digit(text_[at_]); }
  bool done() const { return at_ >= text_.size(); }
  void skip() { ++at_; }
  char take() { return text_[at_++]; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

struct Fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::int64_t nanos = 0;
  int offset_minutes = 0;
};

Result<Fields> read_fields(std::string_view text) {
  Cursor in(text);
  Fields f;
  f.year = TRY(in.digits(4));
  TRY(in.one_of("-"));
  f.month = TRY(in.digits(2));
  TRY(in.one_of("-"));
  f.day = TRY(in.digits(2));
  TRY(in.one_of("Tt "));
  f.hour = TRY(in.digits(2));
  TRY(in.one_of(":"));
  f.minute = TRY(in.digits(2));
  TRY(in.one_of(":"));
  f.second = TRY(in.digits(2));
  if (in.next_is('.')) {
    in.skip();
    if (in.done()) return fail(kPremature);
    if (!in.next_is_digit()) return fail(kInvalid);
    int count = 0;
    while (in.next_is_digit()) {
      const char c = in.take();
      if (count < 9) f.nanos = f.nanos * 10 + (c - '0');
      ++count;
    }
    for (int i = count; i < 9; ++i) f.nanos *= 10;
  }
  const char zone = TRY(in.one_of("Zz+-"));
  if (zone == '+' || zone == '-') {
    const int hours = TRY(in.digits(2));
    TRY(in.one_of(":"));
    const int minutes = TRY(in.digits(2));
    if (hours > 23 || minutes > 59) return fail(kOutOfRange);
    f.offset_minutes = (hours * 60 + minutes) * (zone == '-' ? -1 : 1);
  }
  if (!in.done()) return fail(kTrailing);
  return f;
}

}  // namespace

Result<std::chrono::system_clock::time_point> parse_rfc3339(std::string_view text) {
  using namespace std::chrono;
  const Fields f = TRY(read_fields(text));
  const year_month_day date{year{f.year}, month{static_cast<unsigned>(f.month)}, day{static_cast<unsigned>(f.day)}};
  if (!date.ok() || f.hour > 23 || f.minute > 59 || f.second > 59) return fail(kOutOfRange);

  // Whole seconds fit 64 bits for every four-digit year; the clock's own
  // nanosecond count does not, so the bound is checked before converting.
  const std::int64_t epoch_seconds = sys_days{date}.time_since_epoch().count() * 86'400 + f.hour * 3'600LL +
                                     f.minute * 60LL + f.second - f.offset_minutes * 60LL;
  constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;
  if (epoch_seconds > kMaxSeconds || epoch_seconds < -kMaxSeconds) return fail(kOutOfRange);
  return system_clock::time_point{duration_cast<system_clock::duration>(seconds{epoch_seconds} + nanoseconds{f.nanos})};
}


}  // namespace pos
