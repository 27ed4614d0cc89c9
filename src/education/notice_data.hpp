// The data of the notices sent to families after a register or a session
// change: who to tell, and the ready-made French message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/family_notice.hpp"

namespace pos::education {

// "Bonjour <guardian>,\n\nNous vous informons que <student> a été marqué(e)
// absent(e) pour le cours <group> du <date> à <time>.\n\nMerci,\nCentre éducatif"
std::string absence_message(std::string_view guardian_name, std::string_view student_name, std::string_view group_name,
                            std::string_view session_date, std::string_view start_time);

// "Changement de séance pour <group> le <date> à <time> (salle <room>,
// <teacher>) : statut <status>." and " Motif : <reason>." when a reason is kept.
std::string schedule_change_message(std::string_view group_name, std::string_view session_date,
                                    std::string_view start_time, std::string_view room, std::string_view teacher_name,
                                    std::string_view status, std::string_view cancellation_reason);

// One absence notice per enrolment of the session's group, in the order given;
// enrolments unknown or of another group are skipped. An empty list answers at
// once without taking the connection.
Result<std::vector<EducationNotice>> get_student_absence_contact(const db::Database& db, std::string_view session_id,
                                                                 const std::vector<std::string>& enrollment_ids);

// The schedule-change notice of one session, reporting `status`.
Result<EducationNotice> get_session_notice_data(const db::Database& db, std::string_view session_id,
                                                std::string_view status);

}  // namespace pos::education
