// The table `staff_requests`: filing, deciding, the two lists, and the
// coverage test the exception engine asks before it records an absence.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/staff_request.hpp"

namespace pos::staff {

struct NewStaffRequest {
  std::string kind;
  std::int64_t requester_id = 0;
  std::string start_at;
  std::string end_at;
  std::optional<std::int64_t> schedule_shift_id;
  std::optional<std::int64_t> target_user_id;
  std::string reason_code;
  std::string reason_note;
};

// Stores a checked request as pending; answers its id.
Result<std::int64_t> db_create_staff_request(db::Database& db, const NewStaffRequest& request);

// Who decides: nobody decides his own request, except the role "admin".
struct RequestDecider {
  std::int64_t id = 0;
  std::string role;
};

inline constexpr std::string_view kRequestAlreadyDecided = "That request has already been decided";
inline constexpr std::string_view kOwnRequestDecision = "You cannot decide your own request";

// Moves a pending request to "approved" or "declined" with the decider, the
// time and the note, once. A request that is no longer pending, or that does
// not exist, is refused with kRequestAlreadyDecided.
Result<void> db_decide_staff_request(db::Database& db, std::int64_t request_id, bool approve,
                                     const RequestDecider& decider, std::string_view note,
                                     std::chrono::system_clock::time_point now);

// Pending requests, newest first: every one, or (with a manager) those of the
// people reporting to the manager and the manager's own.
Result<std::vector<StaffRequest>> list_pending_staff_requests(db::Database& db, std::optional<std::int64_t> manager_id);
// The requests one person filed, every status, newest first.
Result<std::vector<StaffRequest>> list_my_staff_requests(db::Database& db, std::int64_t requester_id);

// Whether an approved time-off request of the user holds `instant` in its
// window (bounds included, compared as instants whatever offsets the texts
// carry). Any failure answers false.
bool is_covered_by_approved_absence(db::Database& db, std::int64_t user_id, std::chrono::system_clock::time_point instant);

}  // namespace pos::staff
