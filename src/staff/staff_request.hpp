// Staff requests: time off, a swap of one's shift with a colleague, a
// colleague to cover one's shift, or availability, each about one window of
// time. Filed by the staff member for himself, decided once by a manager.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace pos::staff {

// One request with the names of the people it refers to.
struct StaffRequest {
  std::int64_t id = 0;
  std::string kind;
  std::int64_t requester_id = 0;
  std::string requester_name;
  std::string start_at;
  std::string end_at;
  std::optional<std::int64_t> schedule_shift_id;
  std::optional<std::int64_t> target_user_id;
  std::optional<std::string> target_user_name;
  std::string reason_code;
  std::string reason_note;
  std::string status;
  std::optional<std::int64_t> decided_by;
  std::optional<std::string> decided_by_name;
  std::optional<std::string> decided_at;
  std::string decision_note;
  std::string created_at;

  friend bool operator==(const StaffRequest&, const StaffRequest&) = default;
};
POS_RECORD(StaffRequest, "StaffRequest",
           field("id", &StaffRequest::id, required),
           field("kind", &StaffRequest::kind, required),
           field("requester_id", &StaffRequest::requester_id, required),
           field("requester_name", &StaffRequest::requester_name, required),
           field("start_at", &StaffRequest::start_at, required),
           field("end_at", &StaffRequest::end_at, required),
           field("schedule_shift_id", &StaffRequest::schedule_shift_id, optional),
           field("target_user_id", &StaffRequest::target_user_id, optional),
           field("target_user_name", &StaffRequest::target_user_name, optional),
           field("reason_code", &StaffRequest::reason_code, required),
           field("reason_note", &StaffRequest::reason_note, required),
           field("status", &StaffRequest::status, required),
           field("decided_by", &StaffRequest::decided_by, optional),
           field("decided_by_name", &StaffRequest::decided_by_name, optional),
           field("decided_at", &StaffRequest::decided_at, optional),
           field("decision_note", &StaffRequest::decision_note, required),
           field("created_at", &StaffRequest::created_at, required));

// The checks of a new request, in order; the text of the first that fails,
// or none. The window's texts must be RFC 3339 date-times, the end after the
// start as instants, the span under 366 days; a swap or cover names a
// colleague, and nobody names himself.
std::optional<std::string> validate_staff_request(std::string_view kind, std::string_view start_at,
                                                  std::string_view end_at, std::optional<std::int64_t> target_user_id,
                                                  std::int64_t requester_id);

}  // namespace pos::staff
