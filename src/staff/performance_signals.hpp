// The behaviour signal engine as the performance figures call it: the
// detectors, their store, owner alerts and coaching by default; tests may
// install fakes.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/performance_records.hpp"

namespace pos::staff {

using DisabledSignalKinds = std::set<std::string>;

struct SignalEngine {
  // The switched-off kinds, read once per batch of records.
  std::function<DisabledSignalKinds(db::Database& db)> load_disabled_signal_kinds;
  // Runs the detectors on one record, skipping `disabled`; the fired signals
  // in catalogue order, or the first failure to store one.
  std::function<Result<std::vector<BehaviorSignal>>(db::Database& db, const PerformanceRecord& record,
                                                    const DisabledSignalKinds& disabled)>
      run_signal_detectors;
};

// The installed form: the switches and detectors of the signal engine.
SignalEngine default_signal_engine();
// A copy of the engine in force; every member is set.
SignalEngine signal_engine();
// Installs `engine`; an empty member keeps the first form.
void set_signal_engine(SignalEngine engine);

// One record on its own: the switches, then the detectors.
Result<std::vector<BehaviorSignal>> detect_behavior_signals(db::Database& db, const PerformanceRecord& record);

// Puts the engine's answer into the record: its signals and their score (sum
// of polarity x weight); a failed run leaves no signals and a score of 0.
void apply_signals(PerformanceRecord& record, Result<std::vector<BehaviorSignal>> fired);

}  // namespace pos::staff
