// One refill counted against a prescription outside a sale.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::pharmacy {

// Counts one refill. Refused (text is the message alone) when the status is
// "expired", "exhausted" or "cancelled", when the expiry date lies before
// `today` (the status then becomes "expired" and stays so), or when no refill
// is left. The last refill makes the prescription "exhausted". An unknown or
// hidden prescription answers "Query returned no rows".
Result<void> db_record_refill(db::Database& db, std::int64_t prescription_id, std::chrono::system_clock::time_point now,
                              std::chrono::year_month_day today);

// A date written "%Y-%m-%d" (one to four year digits, one or two for month
// and day) that names a real day; none for any other text.
std::optional<std::chrono::year_month_day> parse_rx_date(std::string_view text);

// The calendar day of `at` on this computer's clock (its local time zone):
// expiry dates are the shop's days.
std::chrono::year_month_day local_day(std::chrono::system_clock::time_point at);

}  // namespace pos::pharmacy
