// The employee coach: a short message to the employee about a shift
// exception just recorded or a warning signal just stored. It never fails its
// caller; a failed write is logged. The caller must not hold the connection.
#pragma once

#include <cstdint>

#include "db/database.hpp"
#include "staff/behavior_signal.hpp"
#include "staff/shift_exception_detection.hpp"

namespace pos::staff {

void coach_shift_exception(db::Database& db, const DetectedException& exception, std::int64_t exception_id);
void coach_behavior_signal(db::Database& db, const BehaviorSignal& signal);

}  // namespace pos::staff
