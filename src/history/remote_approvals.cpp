#include "history/remote_approvals.hpp"

#include <fmt/format.h>

#include "base/crypto_text.hpp"
#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"

namespace pos::history {
namespace {

constexpr std::string_view kInvalid = "REMOTE_APPROVAL_INVALID";

std::unexpected<Error> invalid() { return fail(std::string(kInvalid)); }

}  // namespace

std::string approval_payload_hash(std::string_view request_type, std::int64_t amount_cents, std::int64_t gross_cents,
                                  std::string_view context) {
  return sha256_hex(fmt::format("{}\n{}\n{}\n{}", request_type, amount_cents, gross_cents, context));
}

Result<BelowCostPolicy> load_below_cost_policy(db::Database& db) {
  auto guard = TRY(db.conn());
  const auto policy = TRY(db::query_optional_row(
      *guard, "SELECT enabled, min_amount_cents, min_percent FROM remote_approval_policies WHERE action = 'below_cost'",
      {}, [](const db::Row& row) -> Result<BelowCostPolicy> {
        return BelowCostPolicy{TRY(row.get_bool(0)), TRY(row.get_int64(1)), TRY(row.get_double(2))};
      }));
  return policy.value_or(BelowCostPolicy{});
}

Result<void> find_usable_approval(db::Database& db, const std::optional<std::string>& approval_id,
                                  const ApprovalClaim& claim, std::chrono::system_clock::time_point now) {
  if (!approval_id || db::trim_unicode(*approval_id).empty()) return fail("REMOTE_APPROVAL_REQUIRED");
  const auto hash = approval_payload_hash(claim.request_type, claim.amount_cents, claim.gross_cents, claim.context);
  auto guard = TRY(db.conn());
  const auto found = TRY(db::query_optional_row(
      *guard,
      "SELECT 1 FROM remote_approval_requests WHERE id = ?1 AND requester_user_id = ?2 AND request_type = ?3 "
      "AND payload_hash = ?4 AND status = 'approved' AND consumed_at IS NULL AND julianday(expires_at) > julianday(?5)",
      {*approval_id, claim.requester_user_id, claim.request_type, hash, rfc3339_utc(now)}, db::read_int64));
  if (!found) return invalid();
  return {};
}

Result<void> mark_approval_executing(db::Database& db, std::string_view approval_id,
                                     std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  const auto moved = TRY(db::conn_execute(*guard,
                                          "UPDATE remote_approval_requests SET status='executing', updated_at=?1 "
                                          "WHERE id=?2 AND status='approved' AND consumed_at IS NULL",
                                          {rfc3339_utc(now), approval_id}));
  if (moved != 1) return invalid();
  return {};
}

void reopen_approval_after_failure(db::Database& db, std::string_view approval_id,
                                   std::chrono::system_clock::time_point now) {
  auto guard = db.conn();
  if (!guard) return;
  (void)db::conn_execute(**guard,
                         "UPDATE remote_approval_requests SET status='approved', updated_at=?1 WHERE id=?2 AND "
                         "status='executing'",
                         {rfc3339_utc(now), approval_id});
}

void cancel_executing_approval(db::Database& db, std::string_view approval_id,
                               std::chrono::system_clock::time_point now) {
  auto guard = db.conn();
  if (!guard) return;
  (void)db::conn_execute(**guard,
                         "UPDATE remote_approval_requests SET status='cancelled', updated_at=?1 WHERE id=?2 AND "
                         "status='executing'",
                         {rfc3339_utc(now), approval_id});
}

Result<void> consume_remote_approval_on(db::Connection& connection, std::string_view approval_id,
                                        std::string_view actor, std::chrono::system_clock::time_point now) {
  const auto stamp = rfc3339_utc(now);
  const auto moved = TRY(db::conn_execute(connection,
                                          "UPDATE remote_approval_requests SET status='consumed', consumed_at=?1, "
                                          "updated_at=?1 WHERE id=?2 AND status='executing' AND consumed_at IS NULL",
                                          {stamp, approval_id}));
  if (moved == 1) {
    const auto entry_id = "audit-" + random_hex_token(8);
    TRY(db::conn_execute(connection,
                         "INSERT INTO audit_log (entry_id, timestamp, action, user, details, entity_type, entity_id, "
                         "severity) VALUES (?1, datetime('now'), 'remote_approval.consumed', ?2, "
                         "'Approved action completed', 'remote_approval', ?3, 'medium')",
                         {entry_id, actor, approval_id}));
    return {};
  }
  const auto consumed = TRY(db::query_optional_row(
      connection, "SELECT 1 FROM remote_approval_requests WHERE id = ?1 AND status = 'consumed'", {approval_id},
      db::read_int64));
  if (!consumed) return invalid();
  return {};
}

Result<void> consume_remote_approval(db::Database& db, std::string_view approval_id, std::string_view actor,
                                     std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(consume_remote_approval_on(*guard, approval_id, actor, now));
  return tx.commit();
}

Result<bool> refund_has_consumed_approval(db::Database& db, std::int64_t requester_user_id, std::int64_t return_id) {
  auto guard = TRY(db.conn());
  const auto found = TRY(db::query_optional_row(
      *guard,
      "SELECT 1 FROM returns r JOIN remote_approval_requests a ON a.request_type = 'sale_refund' "
      "AND a.requester_user_id = ?1 AND a.status = 'consumed' "
      "AND a.amount_cents = COALESCE(r.refund_amount_cents, CAST(ROUND(r.refund_amount * 100) AS INTEGER), 0) "
      "AND a.context_id = printf('%d:%s:%d:%s', COALESCE(r.original_sale_id, 0), r.product_barcode, r.quantity, "
      "r.reason) "
      "AND ABS(julianday(a.consumed_at) - julianday(r.created_at)) * 86400 <= 30 "
      "WHERE r.id = ?2 LIMIT 1",
      {requester_user_id, return_id}, db::read_int64));
  return found.has_value();
}

}  // namespace pos::history
