// A group's weekly slots must not take a teacher or a room that another live
// group already holds at the same time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "education/group_records.hpp"

namespace pos::education {

// What the slots of a new or changed group would occupy.
struct ScheduleClaim {
  std::optional<std::int64_t> teacher_user_id;
  std::string room;  // trimmed; empty claims no room
  std::string start_date;
  std::string end_date;
  std::span<const EducationScheduleSlotInput> slots;
  std::string exclude_group_id;  // the group itself on an update, else empty
};

// Looks, slot by slot, for a slot of another draft, active or suspended group
// whose dates overlap (ends included), on the same weekday, overlapping in time
// strictly (touching slots do not clash), with the same teacher account or the
// same non-empty room (ASCII case ignored). The first hit fails with
// "SCHEDULE_CONFLICT:teacher:<name>" or "SCHEDULE_CONFLICT:room:<name>".
Result<void> check_schedule_conflicts(db::Connection& connection, const ScheduleClaim& claim);

}  // namespace pos::education
