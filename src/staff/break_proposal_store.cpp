#include "staff/break_proposal_store.hpp"

#include <string>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "staff/time_shift_store.hpp"

namespace pos::staff {
namespace {

constexpr std::string_view kMarkResolved =
    "UPDATE pending_break_proposals SET status = ?1, resolved_at = ?2, resolver_user = ?3 "
    "WHERE id = ?4 AND status = 'pending'";

Result<json::Value> read_break_proposal_row(const db::Row& row) {
  json::Object proposal;
  proposal.set("id", TRY(row.get_int64(0)));
  proposal.set("shift_id", TRY(row.get_int64(1)));
  proposal.set("user_id", TRY(row.get_int64(2)));
  proposal.set("breaks_json", TRY(row.get_text(3)));
  proposal.set("proposed_at", TRY(row.get_text(4)));
  proposal.set("proposer_user", TRY(row.get_text(5)));
  proposal.set("reason", TRY(row.get_text(6)));
  proposal.set("status", TRY(row.get_text(7)));
  const auto resolved_at = TRY(row.get_optional_text(8));
  const auto resolver = TRY(row.get_optional_text(9));
  proposal.set("resolved_at", resolved_at ? json::Value(*resolved_at) : json::Value());
  proposal.set("resolver_user", resolver ? json::Value(*resolver) : json::Value());
  return json::Value(std::move(proposal));
}

}  // namespace

Result<std::int64_t> create_break_proposal(db::Database& db, std::int64_t shift_id, std::int64_t owner_id,
                                           std::string_view breaks_json, std::string_view proposer,
                                           std::string_view reason) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT INTO pending_break_proposals (shift_id, user_id, breaks_json, proposer_user, reason, "
                       "status) VALUES (?1, ?2, ?3, ?4, ?5, 'pending')",
                       {shift_id, owner_id, breaks_json, proposer, reason}));
  return db::last_insert_rowid(*guard);
}

Result<json::Value> db_list_pending_break_proposals(db::Database& db, std::optional<std::int64_t> user_id,
                                                    bool include_resolved) {
  // Four fixed statements: the filters choose among them, input never shapes the text.
  std::string sql =
      "SELECT id, shift_id, user_id, breaks_json, proposed_at, proposer_user, reason, status, resolved_at, "
      "resolver_user FROM pending_break_proposals WHERE 1=1";
  if (!include_resolved) sql += " AND status = 'pending'";
  if (user_id) sql += " AND user_id = ?1";
  sql += " ORDER BY proposed_at DESC, id DESC";
  auto guard = TRY(db.conn());
  if (user_id) return json::Value(TRY(db::query_rows(*guard, sql, {*user_id}, read_break_proposal_row)));
  return json::Value(TRY(db::query_rows(*guard, sql, {}, read_break_proposal_row)));
}

Result<std::int64_t> approve_break_proposal(db::Database& db, std::int64_t proposal_id, std::string_view resolver,
                                            Instant now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  struct Pending {
    std::int64_t shift_id;
    std::string breaks_json;
  };
  const auto pending = TRY(db::query_optional_row(
      *guard, "SELECT shift_id, breaks_json FROM pending_break_proposals WHERE id = ?1 AND status = 'pending'",
      {proposal_id}, [](const db::Row& row) -> Result<Pending> {
        return Pending{TRY(row.get_int64(0)), TRY(row.get_text(1))};
      }));
  if (!pending) return fail(std::string(kProposalNotPending), ErrorKind::NotFound);
  TRY(update_shift_breaks_on(*guard, pending->shift_id, pending->breaks_json));
  const std::string resolved_at = write_rfc3339_utc(now);
  const auto marked = TRY(db::conn_execute(*guard, kMarkResolved, {"approved", resolved_at, resolver, proposal_id}));
  if (marked == 0) return fail(std::string(kProposalNotPending), ErrorKind::NotFound);
  TRY(tx.commit());
  return pending->shift_id;
}

Result<std::int64_t> resolve_break_proposal(db::Database& db, std::int64_t proposal_id, std::string_view status,
                                            std::string_view resolver, Instant now) {
  auto guard = TRY(db.conn());
  const std::string resolved_at = write_rfc3339_utc(now);
  return db::conn_execute(*guard, kMarkResolved, {status, resolved_at, resolver, proposal_id});
}

}  // namespace pos::staff
