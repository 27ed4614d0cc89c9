// The billing rules every writer of enrolments and fee charges shares: when a
// monthly enrolment is billed next, which period a charge bills, and how the
// charge reads on a statement. Pure functions of their arguments.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pos::education {

// "%Y-%m-%d".
std::string format_date(std::chrono::year_month_day date);

// For "monthly" only: one calendar month after the first due date, the day
// clamped to the month's last day (01-31 gives 02-28 or 02-29); none when
// that lands after the group's end date. Every other mode bills no months.
std::optional<std::chrono::year_month_day> next_monthly_charge_date(std::string_view billing_mode,
                                                                    std::chrono::year_month_day first_due,
                                                                    std::chrono::year_month_day group_end);

// The `billing_period_key` of a charge. `reference` names a package (the
// enrolment id); `session` names the billed session of a per-session charge.
std::string make_billing_period_key(std::string_view billing_mode, std::chrono::year_month_day date,
                                    std::string_view reference, const std::optional<std::string>& session);

// The `description` of a charge.
std::string make_charge_description(std::string_view billing_mode, std::chrono::year_month_day date,
                                    const std::optional<std::string>& session_label);

}  // namespace pos::education
