// Record identifiers, time stamps, calendar dates and the small defaults and
// conversions that the education centre's readers share.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pos::education {

// prefix "-" Unix milliseconds "-" 24 lower-case hex digits (12 strong random
// bytes). Identifiers order by time to the millisecond only; the random part
// keeps two made in one millisecond apart.
std::string new_prefixed_id(std::string_view prefix);
std::string new_prefixed_id(std::string_view prefix, std::chrono::system_clock::time_point at);

// The text of every created_at / updated_at / marked_at column: UTC, RFC 3339,
// offset "+00:00", fraction digits only as needed.
std::string education_timestamp(std::chrono::system_clock::time_point at);

// A calendar date written exactly "YYYY-MM-DD" (four-digit year, two-digit
// month and day) that exists; anything else is none. Dates are compared as
// text in queries, so a one-digit month or day must never get in.
std::optional<std::chrono::sys_days> parse_iso_date(std::string_view text);
std::string format_iso_date(std::chrono::sys_days day);
// "YYYY-MM" of a date.
std::string format_iso_month(std::chrono::sys_days day);
// The UTC calendar day of a moment (the centre's "today" and as-of dates).
std::chrono::sys_days utc_day(std::chrono::system_clock::time_point at);

// The value of an absent pipeline status of a student input.
std::string default_pipeline_status();
// The value of an absent initial status of enrolment, transfer and wait-list
// conversion inputs.
std::string default_enrollment_initial_status();

// Age of an overdue charge on the as-of date: "0_30" (up to 30 days, or not
// yet due), "31_60", "61_plus"; "unknown" when either date does not read.
std::string overdue_age_bucket(std::string_view due_date, std::string_view as_of_date);

// One header cell of the student import: trimmed, leading byte-order marks
// dropped, ASCII letters lower-cased, "-" and " " turned into "_".
std::string normalize_csv_header(std::string_view cell);

}  // namespace pos::education
