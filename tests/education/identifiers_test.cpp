// Identifiers, dates and the small conversions of the education centre.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "education/identifiers.hpp"

namespace pos::education {
namespace {

TEST(EducationIdentifiers, PrefixMillisecondsAndRandomPart) {
  const auto at = std::chrono::sys_days{std::chrono::year{2025} / 3 / 4} + std::chrono::milliseconds(5);
  const std::string id = new_prefixed_id("edu-student", at);
  EXPECT_TRUE(std::regex_match(id, std::regex("edu-student-1741046400005-[0-9a-f]{24}"))) << id;
  // Many ids of one millisecond still differ.
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) seen.insert(new_prefixed_id("edu-group", at));
  EXPECT_EQ(seen.size(), 200u);
}

TEST(EducationIdentifiers, TimestampKeepsOffsetDigitsAndNeededFraction) {
  using namespace std::chrono;
  const auto day = sys_days{year{2025} / 3 / 4} + hours{9} + minutes{15} + seconds{2};
  EXPECT_EQ(education_timestamp(day), "2025-03-04T09:15:02+00:00");
  EXPECT_EQ(education_timestamp(day + milliseconds(120)), "2025-03-04T09:15:02.120+00:00");
  EXPECT_EQ(education_timestamp(day + nanoseconds(123456700)), "2025-03-04T09:15:02.123456700+00:00");
}

TEST(EducationIdentifiers, DatesMustBeZeroPaddedAndReal) {
  struct Case {
    const char* text;
    bool ok;
  };
  for (const Case& c : {Case{"2024-02-29", true}, Case{"2025-12-31", true}, Case{"2025-02-29", false},
                        Case{"2025-02-30", false}, Case{"2025-4-01", false}, Case{"2025-04-1", false},
                        Case{"2025/04/01", false}, Case{" 2025-04-01", false}, Case{"2025-13-01", false},
                        Case{"", false}, Case{"20250401", false}}) {
    const auto day = parse_iso_date(c.text);
    EXPECT_EQ(day.has_value(), c.ok) << c.text;
    if (day) {
      EXPECT_EQ(format_iso_date(*day), c.text);
    }
  }
  EXPECT_EQ(format_iso_month(*parse_iso_date("2024-09-05")), "2024-09");
}

TEST(EducationIdentifiers, OverdueAgeBuckets) {
  struct Case {
    const char* due;
    const char* as_of;
    const char* bucket;
  };
  for (const Case& c : {Case{"2024-01-01", "2024-01-31", "0_30"}, Case{"2024-01-01", "2024-02-01", "31_60"},
                        Case{"2024-01-01", "2024-03-01", "31_60"}, Case{"2024-01-01", "2024-03-02", "61_plus"},
                        Case{"2024-03-01", "2024-01-01", "0_30"}, Case{"", "2024-01-01", "unknown"},
                        Case{"2024-01-01", "01/02/2024", "unknown"}}) {
    EXPECT_EQ(overdue_age_bucket(c.due, c.as_of), c.bucket) << c.due << " " << c.as_of;
  }
}

TEST(EducationIdentifiers, CsvHeadersAndDefaults) {
  EXPECT_EQ(normalize_csv_header("\xEF\xBB\xBFGuardian-Phone "), "guardian_phone");
  EXPECT_EQ(normalize_csv_header("Full Name"), "full_name");
  EXPECT_EQ(normalize_csv_header("\xEF\xBB\xBF\xEF\xBB\xBF\xC3\x89" "cole"), "\xC3\x89" "cole");  // non-ASCII kept
  EXPECT_EQ(default_pipeline_status(), "enrolled");
  EXPECT_EQ(default_enrollment_initial_status(), "active");
}

}  // namespace
}  // namespace pos::education
