// The fee reminder of one student: who to contact, what is overdue and since
// when, and the ready French message, as the family notice record. Only the
// overdue balance is claimed (open or partly paid charges due before today's
// UTC date), so the message always names a real oldest due date.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/family_notice.hpp"

namespace pos::education {

// "1500.50": whole units, a point and two digits, from integer cents.
std::string format_cents_two_decimals(std::int64_t cents);

// "Bonjour <guardian>,\n\nRappel amical : un solde de <amount> <currency> est
// en retard pour <student> (échéance la plus ancienne : <date>). Merci de
// régulariser dès que possible.\n\nCentre éducatif"
std::string fee_reminder_message(std::string_view guardian_name, std::int64_t balance_cents,
                                 std::string_view currency, std::string_view student_name,
                                 std::string_view oldest_due_date);

// Refusals: "Student not found"; "Student has no open balance" (nothing open
// at all); "Student has no overdue balance" (open, but nothing due before
// today). The student's status is not checked.
Result<EducationNotice> get_fee_reminder_contact(const db::Database& database, std::string_view student_id,
                                                 std::string_view currency,
                                                 std::chrono::system_clock::time_point now);

}  // namespace pos::education
