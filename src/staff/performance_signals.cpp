#include "staff/performance_signals.hpp"

#include <mutex>

#include "staff/behavior_signal_detectors.hpp"
#include "staff/signal_store.hpp"

namespace pos::staff {
namespace {

std::mutex& engine_mutex() {
  static std::mutex m;
  return m;
}

SignalEngine& installed() {
  static SignalEngine engine = default_signal_engine();
  return engine;
}

}  // namespace

SignalEngine default_signal_engine() {
  SignalEngine engine;
  engine.load_disabled_signal_kinds = [](db::Database& db) { return staff::load_disabled_signal_kinds(db); };
  engine.run_signal_detectors = [](db::Database& db, const PerformanceRecord& record,
                                   const DisabledSignalKinds& disabled) {
    return staff::run_signal_detectors(db, record, disabled);
  };
  return engine;
}

SignalEngine signal_engine() {
  std::lock_guard lock(engine_mutex());
  return installed();
}

void set_signal_engine(SignalEngine engine) {
  const SignalEngine first = default_signal_engine();
  if (!engine.load_disabled_signal_kinds) engine.load_disabled_signal_kinds = first.load_disabled_signal_kinds;
  if (!engine.run_signal_detectors) engine.run_signal_detectors = first.run_signal_detectors;
  std::lock_guard lock(engine_mutex());
  installed() = std::move(engine);
}

Result<std::vector<BehaviorSignal>> detect_behavior_signals(db::Database& db, const PerformanceRecord& record) {
  const SignalEngine engine = signal_engine();
  const DisabledSignalKinds disabled = engine.load_disabled_signal_kinds(db);
  return engine.run_signal_detectors(db, record, disabled);
}

void apply_signals(PerformanceRecord& record, Result<std::vector<BehaviorSignal>> fired) {
  record.signals.clear();
  record.employee_score = 0;
  if (!fired) return;
  record.signals = std::move(*fired);
  for (const auto& s : record.signals) record.employee_score += s.polarity * s.weight;
}

}  // namespace pos::staff
