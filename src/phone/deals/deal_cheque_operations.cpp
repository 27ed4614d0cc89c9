#include "phone/deals/deal_cheque_operations.hpp"

#include <algorithm>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "phone/deals/phone_deal_detail_store.hpp"
#include "phone/deals/phone_deal_ledger.hpp"
#include "phone/deals/phone_deal_operation.hpp"
#include "phone/deals/deal_payment_operations.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {
namespace {

struct ChequeSettlement {
  std::string direction;
  std::int64_t amount_cents = 0;
  std::int64_t paid_cents = 0;
  std::optional<std::string> cheque_status;
  std::optional<std::int64_t> credit_id;
  std::string ref;
};

}  // namespace

Result<json::Value> set_settlement_cheque_status(DealWork& work, const ChequeStatusChange& change) {
  db::Connection& c = work.connection;
  TRY(check_phone_deal_version(c, change.deal_id, change.expected_version));
  TRY(ensure_phone_deal_mutable(c, change.deal_id));
  const bool cashing = change.status == "cashed";
  if (!cashing && change.status != "bounced") return refuse("cheque status must be cashed or bounced");
  if (!cashing && (!change.reason || db::trim_unicode(*change.reason).empty()))
    return refuse("a bounced cheque requires a reason");

  auto cheque = TRY(db::query_optional_row(
      c,
      "SELECT s.direction,s.amount_cents,s.paid_cents,s.cheque_status,d.credit_id,d.ref FROM phone_deal_settlements s "
      "JOIN phone_deals d ON d.id=s.deal_id WHERE s.id=?1 AND s.deal_id=?2 AND s.method='cheque'",
      {change.settlement_id, change.deal_id}, [](const db::Row& row) -> Result<ChequeSettlement> {
        return ChequeSettlement{TRY(row.get_text(0)),          TRY(row.get_int64(1)),
                                TRY(row.get_int64(2)),         TRY(row.get_optional_text(3)),
                                TRY(row.get_optional_int64(4)), TRY(row.get_text(5))};
      }));
  if (!cheque) return refuse("cheque settlement not found");
  if (cheque->cheque_status == change.status) return refuse("cheque already has that status");

  const std::int64_t payments = TRY(db::query_row(
      c, "SELECT COALESCE(SUM(amount_cents),0) FROM phone_deal_payments WHERE settlement_id=?1",
      {change.settlement_id}, db::read_int64));
  const std::int64_t covered = std::min(cheque->amount_cents, payments);

  const std::string now = work.now_text();
  TRY(db::conn_execute(c,
                       "UPDATE phone_deal_settlements SET cheque_status=?1,cheque_bounced_reason=?2,paid_cents=CASE "
                       "WHEN ?1='cashed' THEN amount_cents ELSE ?3 END,version=version+1,updated_at=?4,"
                       "updated_by_id=?5,updated_by_name=?6 WHERE id=?7",
                       {change.status, cashing ? std::optional<std::string>() : change.reason, covered, now,
                        work.actor.id, work.actor.name, change.settlement_id}));
  if (!cheque->credit_id) return refuse("deal credit account is missing");

  // The shop's view: an "in" cheque is money the party owes, so clearing it
  // lowers the party's balance and a bounce raises it again.
  const std::int64_t sign = cheque->direction == "in" ? 1 : -1;
  DealLedgerPosting posting;
  posting.deal_id = change.deal_id;
  posting.credit_id = *cheque->credit_id;
  posting.source_id = change.settlement_id;
  posting.reference = "Deal-" + cheque->ref;
  posting.idempotency_key = change.idempotency_key;
  if (cashing) {
    const std::int64_t open = cheque->amount_cents - cheque->paid_cents;
    if (open > 0) {
      posting.amount_cents = -sign * open;
      posting.source_type = "cheque_cash";
      posting.notes = "Cheque cashed";
      TRY(post_phone_deal_ledger_entry(work, posting));
    }
  } else if (cheque->cheque_status == "cashed") {
    const std::int64_t uncovered = cheque->amount_cents - covered;
    if (uncovered > 0) {
      posting.amount_cents = sign * uncovered;
      posting.source_type = "cheque_bounce";
      posting.notes = *change.reason;
      TRY(post_phone_deal_ledger_entry(work, posting));
    }
  }

  const DerivedDealStatus derived = TRY(derive_phone_deal_settlement_status(work, change.deal_id));
  TRY(update_phone_deal_status(work, change.deal_id, change.expected_version, derived.status, SettledAtChange{true, derived.settled_at}));
  return load_phone_deal_result(c, change.deal_id);
}

Result<json::Value> db_phone_deal_set_cheque_status(db::Database& database, const DealClock& clock,
                                                    ChequeStatusChange change, std::int64_t actor_user_id,
                                                    std::string_view actor_name) {
  const std::string key = TRY(require_idempotency_key(change.idempotency_key));
  json::Object request;
  request.set("deal_id", json::Value(change.deal_id));
  request.set("settlement_id", json::Value(change.settlement_id));
  request.set("status", json::Value(change.status));
  request.set("reason", change.reason ? json::Value(*change.reason) : json::Value());
  request.set("expected_version", json::Value(change.expected_version));
  change.idempotency_key = key;
  return run_idempotent_deal_command(
      database, clock,
      DealCommand{.command = "phone_deal.set_cheque_status",
                  .idempotency_key = key,
                  .request = json::Value(std::move(request)),
                  .deal_id = change.deal_id,
                  .actor_user_id = actor_user_id,
                  .actor_name = actor_name},
      [&change](DealWork& work) { return set_settlement_cheque_status(work, change); });
}

}  // namespace pos::phone
