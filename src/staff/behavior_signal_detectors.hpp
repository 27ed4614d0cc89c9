// The eleven behaviour signal detectors over one performance record and the
// engine that runs them, stores what fires, and raises a new warning once to
// the owner and the employee.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/performance_records.hpp"

namespace pos::staff {

// What the role comparison needs of the contribution figures: the
// contribution kind of a role, and one peer's contribution over the record's
// window from its paid sales (total, count), with no hours worked. Each takes
// the connection itself.
struct PeerContributions {
  std::function<std::string(db::Database& db, std::string_view role)> kind_for_role;
  std::function<ContributionRecord(db::Database& db, std::int64_t user_id, std::string_view role,
                                   std::string_view period_start, std::string_view period_end, double sales_total,
                                   std::int64_t sales_count)>
      compute;
};

// Installed by the contribution figures; until then no peer is found and
// `role_standout` never fires.
void set_peer_contributions(PeerContributions peers);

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
