// The rules of a group's fields and statuses, checked before any lock is taken.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "education/group_records.hpp"

namespace pos::education {

// The first failing check of the group's fields, in the screen's order: names,
// capacity, dates, billing mode, fee, then the weekly slots. The idempotency
// key is not looked at.
Result<void> validate_group_input(const EducationGroupInput& input);

// An update's fields as a creation's, with an empty idempotency key, so both
// writes check and store the same way.
EducationGroupInput group_fields_of(const EducationGroupUpdateInput& update);

// draft -> active, archived; active -> suspended, completed, archived;
// suspended -> active, completed, archived; completed -> archived; and any
// status to itself.
bool is_allowed_group_transition(std::string_view from, std::string_view to);

// The trimmed status when it is one of the five group statuses.
Result<std::string> checked_group_status(std::string_view status);

// An "HH:MM" time of day with two-digit hours and minutes.
bool is_clock_time(std::string_view text);

}  // namespace pos::education
