// The date range of the workload and attendance reports, and the plain
// integer reading their time texts use.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"

namespace pos::education {

// "Report start date" then "Report end date" must read as YYYY-MM-DD; the end
// may not precede the start ("Report end date cannot precede start date");
// a span of 367 days or more fails with `too_long` (366 days pass: a leap
// year with both ends included).
Result<void> check_report_range(std::string_view date_from, std::string_view date_to, std::string_view too_long);

// An optional "+" or "-" and one or more ASCII digits, within 64 bits;
// nothing else.
std::optional<std::int64_t> parse_plain_integer(std::string_view text);

}  // namespace pos::education
