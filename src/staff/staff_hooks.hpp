// The two calls the time clock makes into staff performance: re-evaluating a
// user's shift exceptions after a clock change, and checking a shift's
// breaks. Each is a replaceable function object, so the performance module can
// install its engine and tests can install failing fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/break_rules.hpp"
#include "staff/rfc3339.hpp"

namespace pos::staff {

struct StaffHooks {
  // After a stored clock change, for the shift's owner; `actor` is the
  // signed-in user's name. A failure is logged and never changes an answer.
  std::function<Result<void>(db::Database& db, std::int64_t user_id, std::string_view actor)> evaluate_for_user;
  // The break rules over the shift's window [clock_in, window_end].
  std::function<BreakCheck(std::string_view breaks_json, Instant clock_in, Instant window_end)> validate_shift_breaks;
};

// The installed forms: the exception engine on the system clock and the
// process's local zone, and the break rules of check_shift_breaks.
StaffHooks default_staff_hooks();

// A copy of the hooks in force; every member is set.
StaffHooks staff_hooks();
// Installs `hooks`; an empty member keeps the installed form.
void set_staff_hooks(StaffHooks hooks);

// Runs the installed evaluation after `command` stored a clock change; a
// failure is logged as "evaluate_for_user after {command} failed: {text}" and
// goes no further.
void evaluate_after_change(db::Database& db, std::int64_t user_id, std::string_view actor, std::string_view command);

}  // namespace pos::staff
