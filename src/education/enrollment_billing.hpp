// The billing rules every writer of enrolments and fee charges shares: when a
// monthly enrolment is billed next, which period a charge bills, and how the
// charge reads on a statement. Pure functions of their arguments.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pos::education {

// For "monthly" only: one calendar month after the first due date, the day
// clamped to the month's last day (01-31 gives 02-28 or 02-29); none when
// that lands after the group's end date. Every other mode bills no months.
// No billing day is kept: the charge run steps each month from the date
// before, so a 31st clamped to the 28th stays on the 28th.
std::optional<std::chrono::sys_days> next_monthly_charge_date(std::string_view billing_mode,
                                                              std::chrono::sys_days first_due,
                                                              std::chrono::sys_days group_end);

// The `billing_period_key` of a charge. `reference` names a package (the
// enrolment id); `session` names the billed session of a per-session charge.
std::string make_billing_period_key(std::string_view billing_mode, std::chrono::sys_days date,
                                    std::string_view reference, const std::optional<std::string>& session);

// The `description` of a charge.
std::string make_charge_description(std::string_view billing_mode, std::chrono::sys_days date,
                                    const std::optional<std::string>& session_label);

}  // namespace pos::education
