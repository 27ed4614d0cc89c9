// A group's wait list: putting a student on it, moving an entry between the
// open states or closing it, and listing entries.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "education/wait_list_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// waiting → offered, declined, cancelled; offered → waiting, declined,
// cancelled. Unlike enrolments, a change to the same status is refused;
// converted, declined and cancelled are final.
bool is_allowed_waitlist_transition(std::string_view from, std::string_view to);

// Operation kind "waitlist.add". Marks the student "waitlisted" unless
// enrolled or lost. A replay answers the entry as it is now.
Result<EducationWaitlistRecord> db_education_add_to_waitlist(db::Database& database,
                                                             const EducationWaitlistInput& input,
                                                             const WriteContext& context);

// Operation kind "waitlist.status". Declining or cancelling the student's
// last open entry returns a waitlisted student without a live enrolment to
// "lead".
Result<EducationWaitlistRecord> db_education_update_waitlist_status(db::Database& database,
                                                                    const EducationWaitlistStatusInput& input,
                                                                    const WriteContext& context);

// Filters trimmed; absent or empty matches everything; the status is not
// checked, so an unknown one gives nothing. Oldest first, at most 500.
Result<std::vector<EducationWaitlistRecord>> query_waitlist(db::Connection& connection,
                                                            const std::optional<std::string>& group_id,
                                                            const std::optional<std::string>& status);
Result<std::vector<EducationWaitlistRecord>> db_education_list_waitlist(db::Database& database,
                                                                        const std::optional<std::string>& group_id,
                                                                        const std::optional<std::string>& status);

// One entry with its group's and student's names; none when any is missing.
Result<std::optional<EducationWaitlistRecord>> get_waitlist_entry(db::Connection& connection,
                                                                  std::string_view waitlist_id);

}  // namespace pos::education
