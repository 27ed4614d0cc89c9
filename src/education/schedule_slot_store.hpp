// The weekly slot rows of a group.
#pragma once

#include <span>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "education/group_records.hpp"

namespace pos::education {

// One new "edu-slot" row per slot, in list order, stamped `timestamp`. Two
// slots with one weekday and start time fail on the table's unique rule.
Result<void> insert_group_slots(db::Connection& connection, std::string_view group_id,
                                std::span<const EducationScheduleSlotInput> slots, std::string_view timestamp);

// Makes the group's slots those of the list. Sessions keep a reference to the
// slot they were made from, so a slot that stays (same weekday and start time)
// is changed in place and keeps its id; a slot that goes first lets go of its
// sessions, which keep their own date, times, room and teacher.
Result<void> replace_group_slots(db::Connection& connection, std::string_view group_id,
                                 std::span<const EducationScheduleSlotInput> slots, std::string_view timestamp);

}  // namespace pos::education
