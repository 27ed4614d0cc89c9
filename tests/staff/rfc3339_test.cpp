#include "staff/rfc3339.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pos::staff {
namespace {

using namespace std::chrono;

Instant utc(int y, unsigned mo, unsigned d, int h, int mi, int s, std::int64_t nanos = 0) {
  return Instant{sys_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s} + nanoseconds{nanos}};
}

TEST(Rfc3339Read, AcceptedFormsGiveTheInstantInUtc) {
  struct Case {
    const char* text;
    Instant expected;
  };
  const Case cases[] = {
      {"2024-05-01T08:00:00Z", utc(2024, 5, 1, 8, 0, 0)},
      {"2024-05-01t08:00:00z", utc(2024, 5, 1, 8, 0, 0)},
      {"2024-05-01 08:00:00Z", utc(2024, 5, 1, 8, 0, 0)},
      {"2024-05-01T08:00:00+02:00", utc(2024, 5, 1, 6, 0, 0)},
      {"2024-05-01T01:30:00-03:30", utc(2024, 5, 1, 5, 0, 0)},
      {"2024-05-01T00:10:00+01:00", utc(2024, 4, 30, 23, 10, 0)},
      {"2024-05-01T08:29:59.5Z", utc(2024, 5, 1, 8, 29, 59, 500'000'000)},
      {"2024-05-01T08:00:00.123456789123Z", utc(2024, 5, 1, 8, 0, 0, 123'456'789)},
      {"2024-02-29T23:59:59+00:00", utc(2024, 2, 29, 23, 59, 59)},
      {"1970-01-01T00:00:00Z", Instant{}},
  };
  for (const auto& c : cases) {
    const auto read = parse_rfc3339(c.text);
    ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error().message;
    EXPECT_EQ(*read, c.expected) << c.text;
  }
}

TEST(Rfc3339Read, RefusalsNameTheirFault) {
  const std::string invalid = "input contains invalid characters", premature = "premature end of input",
                    trailing = "trailing input", range = "input is out of range";
  const std::pair<const char*, std::string> cases[] = {
      {"", premature},
      {"2024-05-01", premature},
      {"2024-05-01 08:00:00", premature},  // the zone is required
      {"2024-05-01T08:00:00.", premature},
      {"2024-05-01T08:00:00+02", premature},
      {"2024-05-01T08:00", premature},
      {"2024/05/01T08:00:00Z", invalid},
      {"2024-05-01X08:00:00Z", invalid},
      {"2024-05-01T08:00:00.Z", invalid},
      {"2024-05-01T08:00:00 Z", invalid},
      {"2024-5-01T08:00:00Z", invalid},
      {"2024-05-01T08:00:00+0200", invalid},
      {"yesterday", invalid},
      {"2024-05-01T08:00:00Zjunk", trailing},
      {"2024-05-01T08:00:00+02:00 ", trailing},
      {"2024-13-01T08:00:00Z", range},
      {"2023-02-29T08:00:00Z", range},
      {"2024-05-01T24:00:00Z", range},
      {"2024-05-01T08:60:00Z", range},
      {"2024-05-01T08:00:60Z", range},
      {"2024-05-01T08:00:00+24:00", range},
      {"9999-12-31T23:59:59Z", range},  // beyond the clock's nanosecond reach
      {"0001-01-01T00:00:00Z", range},
  };
  for (const auto& [text, message] : cases) {
    const auto read = parse_rfc3339(text);
    ASSERT_FALSE(read.has_value()) << text;
    EXPECT_EQ(read.error().message, message) << text;
  }
}

TEST(Rfc3339Write, UtcWithZeroOffsetAndFractionOnlyWhenPresent) {
  EXPECT_EQ(write_rfc3339_utc(utc(2024, 5, 1, 8, 0, 0)), "2024-05-01T08:00:00+00:00");
  EXPECT_EQ(write_rfc3339_utc(utc(2024, 5, 1, 8, 0, 0, 250'000'000)), "2024-05-01T08:00:00.250+00:00");
  // What is written reads back as the same instant.
  const auto at = utc(2031, 12, 31, 23, 59, 59, 123'456'789);
  EXPECT_EQ(parse_rfc3339(write_rfc3339_utc(at)).value(), at);
}

TEST(SqlDateTimeRead, OnlyTheDatabaseFormTakenAsUtc) {
  EXPECT_EQ(parse_sql_date_time("2024-05-01 08:00:00"), utc(2024, 5, 1, 8, 0, 0));
  EXPECT_FALSE(parse_sql_date_time("2024-05-01T08:00:00"));
  EXPECT_FALSE(parse_sql_date_time("2024-05-01 08:00:00Z"));
  EXPECT_FALSE(parse_sql_date_time("2024-05-01 8:00:00"));
  EXPECT_FALSE(parse_sql_date_time("2024-02-30 08:00:00"));
}

}  // namespace
}  // namespace pos::staff
