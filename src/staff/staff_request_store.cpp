#include "staff/staff_request_store.hpp"

#include <array>

#include <fmt/format.h>

#include "base/time_text.hpp"
#include "db/statement.hpp"

namespace pos::staff {
namespace {

constexpr std::string_view kSelectRequests =
    "SELECT r.id, r.kind, r.requester_id, u.name, r.start_at, r.end_at, r.schedule_shift_id, r.target_user_id, "
    "t.name, r.reason_code, r.reason_note, r.status, r.decided_by, d.name, r.decided_at, r.decision_note, "
    "r.created_at FROM staff_requests r JOIN users u ON u.id = r.requester_id "
    "LEFT JOIN users t ON t.id = r.target_user_id LEFT JOIN users d ON d.id = r.decided_by WHERE ";

// `created_at` may be NULL (it only has a default): such a row reads as "".
Result<StaffRequest> read_staff_request_row(const db::Row& row) {
  StaffRequest r;
  r.id = TRY(row.get_int64(0));
  r.kind = TRY(row.get_text(1));
  r.requester_id = TRY(row.get_int64(2));
  r.requester_name = TRY(row.get_text(3));
  r.start_at = TRY(row.get_text(4));
  r.end_at = TRY(row.get_text(5));
  r.schedule_shift_id = TRY(row.get_optional_int64(6));
  r.target_user_id = TRY(row.get_optional_int64(7));
  r.target_user_name = TRY(row.get_optional_text(8));
  r.reason_code = TRY(row.get_text(9));
  r.reason_note = TRY(row.get_text(10));
  r.status = TRY(row.get_text(11));
  r.decided_by = TRY(row.get_optional_int64(12));
  r.decided_by_name = TRY(row.get_optional_text(13));
  r.decided_at = TRY(row.get_optional_text(14));
  r.decision_note = TRY(row.get_text(15));
  r.created_at = TRY(row.get_optional_text(16)).value_or("");
  return r;
}

// `filter` is a condition of our own code; every value from outside is in
// `params`, bound in order, and the manager's id is bound after them.
Result<std::vector<StaffRequest>> list_staff_requests(db::Database& db, std::string_view filter,
                                                      std::optional<std::int64_t> manager_id,
                                                      std::vector<db::SqlValue> params) {
  std::string sql(kSelectRequests);
  sql += filter;
  if (manager_id) {
    params.emplace_back(*manager_id);
    sql += fmt::format(" AND (u.reports_to = ?{0} OR r.requester_id = ?{0})", params.size());
  }
  sql += " ORDER BY r.created_at DESC, r.id DESC";
  const std::vector<db::Param> bound(params.begin(), params.end());
  auto guard = TRY(db.conn());
  std::vector<StaffRequest> requests;
  TRY(db::for_each_row(*guard, sql, bound, [&](const db::Row& row) -> Result<void> {
    requests.push_back(TRY(read_staff_request_row(row)));
    return {};
  }));
  return requests;
}

}  // namespace

Result<std::int64_t> db_create_staff_request(db::Database& db, const NewStaffRequest& request) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT INTO staff_requests (kind, requester_id, start_at, end_at, schedule_shift_id, "
                       "target_user_id, reason_code, reason_note, status) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'pending')",
                       {request.kind, request.requester_id, request.start_at, request.end_at,
                        request.schedule_shift_id, request.target_user_id, request.reason_code,
                        request.reason_note}));
  return db::last_insert_rowid(*guard);
}

Result<void> db_decide_staff_request(db::Database& db, std::int64_t request_id, bool approve,
                                     const RequestDecider& decider, std::string_view note,
                                     std::chrono::system_clock::time_point now) {
  const std::string_view status = approve ? "approved" : "declined";
  const std::string decided_at = rfc3339_utc(now);
  // One hold of the connection: the owner test and the pending test see the
  // same row, and a second decider waits and then finds it decided.
  auto guard = TRY(db.conn());
  const auto requester = TRY(db::query_optional_row(*guard, "SELECT requester_id FROM staff_requests WHERE id = ?1",
                                                    {request_id}, db::read_int64));
  if (!requester) return db::sql_invalid_input_error(kRequestAlreadyDecided);
  if (*requester == decider.id && decider.role != "admin") return db::sql_invalid_input_error(kOwnRequestDecision);
  const auto changed = TRY(db::conn_execute(*guard,
                                            "UPDATE staff_requests SET status = ?1, decided_by = ?2, decided_at = ?3, "
                                            "decision_note = ?4 WHERE id = ?5 AND status = 'pending'",
                                            {status, decider.id, decided_at, note, request_id}));
  if (changed == 0) return db::sql_invalid_input_error(kRequestAlreadyDecided);
  return {};
}

Result<std::vector<StaffRequest>> list_pending_staff_requests(db::Database& db, std::optional<std::int64_t> manager_id) {
  return list_staff_requests(db, "r.status = 'pending'", manager_id, {});
}

Result<std::vector<StaffRequest>> list_my_staff_requests(db::Database& db, std::int64_t requester_id) {
  return list_staff_requests(db, "r.requester_id = ?1", std::nullopt, {db::SqlValue(requester_id)});
}

bool is_covered_by_approved_absence(db::Database& db, std::int64_t user_id,
                                    std::chrono::system_clock::time_point instant) {
  // The window's texts carry whatever offset the requester sent, so they are
  // compared as instants: julianday reads the offset ("t" and "z" upper-cased
  // first, since it knows only the capitals).
  constexpr std::string_view kCount =
      "SELECT COUNT(*) FROM staff_requests WHERE requester_id = ?1 AND status = 'approved' "
      "AND kind IN ('time_off') "
      "AND julianday(upper(start_at)) <= julianday(?2) AND julianday(upper(end_at)) >= julianday(?2)";
  const std::string at = rfc3339_utc(instant);
  auto guard = db.conn();
  if (!guard) return false;
  const auto count = db::query_row(**guard, kCount, {user_id, at}, db::read_int64);
  return count && *count > 0;
}

}  // namespace pos::staff
