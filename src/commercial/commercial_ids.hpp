// Identifiers the core makes for commercial records, and the local calendar
// that numbers documents and dates conversions. Times come from the caller's
// (injectable) clock.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace pos::commercial {

using TimePoint = std::chrono::system_clock::time_point;

// "cdoc_<ms>_<16 lower-case hex digits>".
std::string new_document_public_id(TimePoint now);
// "<prefix><ms>_<random unsigned 32-bit in decimal>", e.g. "ptn_1735689600000_2840193377".
std::string new_setup_public_id(std::string_view prefix, TimePoint now);

// The local year ("%Y") and date ("%Y-%m-%d") at `now`, in the process's zone.
std::string local_year(TimePoint now);
std::string local_date(TimePoint now);

}  // namespace pos::commercial
