#include "history/remote_approval_decisions.hpp"

#include "base/time_text.hpp"
#include "db/statement.hpp"

namespace pos::history {
namespace {

// Expiry is compared as an instant, so stamps written with other offsets or
// fraction digits still compare correctly.
constexpr std::string_view kSelect =
    "SELECT id, request_type, requester_user_id, requester_name, amount_cents, summary, "
    "CASE WHEN status = 'pending' AND julianday(expires_at) <= julianday(?2) THEN 'expired' ELSE status END, "
    "created_at, expires_at, decided_at, decided_by_channel_id FROM remote_approval_requests WHERE id = ?1";

Result<RemoteApprovalRequest> read_request(const db::Row& row) {
  RemoteApprovalRequest request;
  request.id = TRY(row.get_text(0));
  request.request_type = TRY(row.get_text(1));
  request.requester_user_id = TRY(row.get_int64(2));
  request.requester_name = TRY(row.get_text(3));
  request.amount_cents = TRY(row.get_int64(4));
  request.summary = TRY(row.get_text(5));
  request.status = TRY(row.get_text(6));
  request.created_at = TRY(row.get_text(7));
  request.expires_at = TRY(row.get_text(8));
  request.decided_at = TRY(row.get_optional_text(9));
  request.decided_by_channel_id = TRY(row.get_optional_int64(10));
  return request;
}

Result<std::optional<RemoteApprovalRequest>> select_request(db::Connection& connection, std::string_view request_id,
                                                            const std::string& now_text) {
  return db::query_optional_row(connection, kSelect, {request_id, now_text}, read_request);
}

}  // namespace

Result<std::optional<RemoteApprovalRequest>> get_remote_approval(db::Database& db, std::string_view request_id,
                                                                 std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  return select_request(*guard, request_id, rfc3339_utc(now));
}

Result<ApprovalDecision> decide_remote_approval(db::Database& db, std::string_view request_id, bool approve,
                                                std::int64_t channel_id, std::chrono::system_clock::time_point now) {
  const std::string stamp = rfc3339_utc(now);
  const std::string status = approve ? "approved" : "rejected";
  auto guard = TRY(db.conn());
  const auto moved = TRY(db::conn_execute(
      *guard,
      "UPDATE remote_approval_requests SET status = ?1, decided_at = ?2, updated_at = ?2, "
      "decided_by_channel_id = ?3 WHERE id = ?4 AND status = 'pending' AND julianday(expires_at) > julianday(?2)",
      {status, stamp, channel_id, request_id}));
  if (moved > 0) return ApprovalDecision{status, true};
  const auto current = TRY(select_request(*guard, request_id, stamp));
  return ApprovalDecision{current ? current->status : std::string("missing"), false};
}

}  // namespace pos::history
