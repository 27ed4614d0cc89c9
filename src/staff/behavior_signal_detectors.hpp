// The eleven behaviour signal detectors over one performance record and the
// engine that runs them, stores what fires, and raises a new warning once to
// the owner and the employee.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/performance_records.hpp"

namespace pos::staff {

using SignalDetector = std::optional<BehaviorSignal> (*)(db::Database& db, const PerformanceRecord& record);

struct SignalDetectorEntry {
  std::string_view kind;
  SignalDetector detect;
};

// In catalogue order.
const std::vector<SignalDetectorEntry>& signal_detectors();

// Runs every kind not in `disabled`, in catalogue order; stores each fired
// signal. A warning whose row is new, and whose user has no alert of that
// type since the period's start, raises one owner alert and one coach
// message. The fired signals, or "Failed to persist behavior signal: {}".
Result<std::vector<BehaviorSignal>> run_signal_detectors(db::Database& db, const PerformanceRecord& record,
                                                         const std::set<std::string>& disabled);

}  // namespace pos::staff
