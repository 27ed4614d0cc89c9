// One group with everything the groups screen shows beside it.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/education_results.hpp"
#include "education/enrollment_records.hpp"
#include "education/group_records.hpp"
#include "education/wait_list_records.hpp"
#include "json/json.hpp"

namespace pos::education {

struct EducationGroupDetail {
  EducationGroupRecord group;
  std::vector<EducationEnrollmentRecord> enrollments;
  std::vector<EducationWaitlistRecord> waitlist;
  std::vector<EducationSessionSummary> upcoming_sessions;
};
POS_RECORD(EducationGroupDetail, "EducationGroupDetail", field("group", &EducationGroupDetail::group, required),
           field("enrollments", &EducationGroupDetail::enrollments, required),
           field("waitlist", &EducationGroupDetail::waitlist, required),
           field("upcoming_sessions", &EducationGroupDetail::upcoming_sessions, required));

// The group, its enrolments of any status (most recently changed first, at
// most 500), its wait list (oldest first, at most 500) and its next sessions
// of any status from `now`'s date on the centre's local clock (at most 40);
// none for an unknown id. Read under one hold of the connection.
Result<std::optional<EducationGroupDetail>> db_education_get_group_detail(const db::Database& db,
                                                                          std::string_view group_id,
                                                                          std::chrono::system_clock::time_point now);

}  // namespace pos::education
