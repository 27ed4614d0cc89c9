#include "phone/deals/deal_holdback_operations.hpp"

#include <chrono>
#include <optional>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "phone/deals/phone_deal_detail_store.hpp"
#include "phone/deals/phone_deal_ledger.hpp"
#include "phone/deals/phone_deal_operation.hpp"
#include "phone/deals/deal_payment_operations.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {
namespace {

struct PendingHoldback {
  std::string id;
  std::int64_t amount_cents = 0;
  std::string release_after;
  std::optional<std::int64_t> credit_id;
  std::string ref;
};

// The date in the first ten bytes of the trimmed text ("2025-03-01" of
// "2025-03-01T09:00:00+00:00"); "{label} must be an ISO date" otherwise.
Result<std::chrono::year_month_day> leading_iso_date(std::string_view text, std::string_view label) {
  const std::string_view trimmed = db::trim_unicode(text);
  auto refused = [&] { return refuse(std::string(label) + " must be an ISO date"); };
  if (trimmed.size() < 10) return refused();
  const std::string_view d = trimmed.substr(0, 10);
  int numbers[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  if (d[4] != '-' || d[7] != '-') return refused();
  for (int i = 0; i < 3; ++i) {
    for (std::size_t k = starts[i]; k < starts[i] + lengths[i]; ++k) {
      if (d[k] < '0' || d[k] > '9') return refused();
      numbers[i] = numbers[i] * 10 + (d[k] - '0');
    }
  }
  const std::chrono::year_month_day date{std::chrono::year(numbers[0]),
                                         std::chrono::month(static_cast<unsigned>(numbers[1])),
                                         std::chrono::day(static_cast<unsigned>(numbers[2]))};
  if (!date.ok()) return refused();
  return date;
}

}  // namespace

Result<json::Value> forfeit_deal_holdback(DealWork& work, const HoldbackForfeit& forfeit) {
  db::Connection& c = work.connection;
  TRY(check_phone_deal_version(c, forfeit.deal_id, forfeit.expected_version));
  TRY(ensure_phone_deal_mutable(c, forfeit.deal_id));
  if (db::trim_unicode(forfeit.reason).empty()) return refuse("forfeiture requires a reason");
  const std::string now = work.now_text();
  const std::int64_t changed = TRY(db::conn_execute(
      c,
      "UPDATE phone_deal_holdbacks SET forfeited_at=?1,note=?2,operation_idempotency_key=?3,version=version+1,"
      "updated_at=?1,updated_by_id=?4,updated_by_name=?5 WHERE deal_id=?6 AND released_at IS NULL AND forfeited_at "
      "IS NULL",
      {now, forfeit.reason, forfeit.idempotency_key, work.actor.id, work.actor.name, forfeit.deal_id}));
  if (changed != 1) return refuse("no pending holdback");
  const DerivedDealStatus derived = TRY(derive_phone_deal_settlement_status(work, forfeit.deal_id));
  TRY(update_phone_deal_status(work, forfeit.deal_id, forfeit.expected_version, derived.status, SettledAtChange{true, derived.settled_at}));
  return load_phone_deal_result(c, forfeit.deal_id);
}

Result<json::Value> release_deal_holdback(DealWork& work, const HoldbackRelease& release) {
  db::Connection& c = work.connection;
  TRY(check_phone_deal_version(c, release.deal_id, release.expected_version));
  TRY(ensure_phone_deal_mutable(c, release.deal_id));
  auto holdback = TRY(db::query_optional_row(
      c,
      "SELECT h.id,h.amount_cents,h.release_after,d.credit_id,d.ref FROM phone_deal_holdbacks h JOIN phone_deals d ON "
      "d.id=h.deal_id WHERE h.deal_id=?1 AND h.released_at IS NULL AND h.forfeited_at IS NULL",
      {release.deal_id}, [](const db::Row& row) -> Result<PendingHoldback> {
        return PendingHoldback{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_text(2)),
                               TRY(row.get_optional_int64(3)), TRY(row.get_text(4))};
      }));
  if (!holdback) return refuse("no pending holdback");
  if (!holdback->credit_id) return refuse("deal credit account is missing");

  // Only the date counts, against today's UTC date.
  const std::chrono::year_month_day release_date = TRY(leading_iso_date(holdback->release_after, "holdback release_after"));
  const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(work.now())};
  if (release_date > today) return refuse("holdback cannot be released before release_after");

  const std::string now = work.now_text();
  const std::string settlement_id = work.new_id("ds");
  const std::int64_t position = TRY(db::query_row(
      c, "SELECT COALESCE(MAX(settlement_order),-1)+1 FROM phone_deal_settlements WHERE deal_id=?1", {release.deal_id},
      db::read_int64));
  // The released amount becomes an unpaid amount the shop owes, paid later
  // through the payment command.
  TRY(db::conn_execute(c,
                       "INSERT INTO phone_deal_settlements (id,deal_id,settlement_order,direction,method,amount_cents,"
                       "paid_cents,due_date,note,created_at,updated_at,created_by_id,created_by_name,updated_by_id,"
                       "updated_by_name) VALUES (?1,?2,?3,'out','account',?4,0,?5,'Released holdback',?6,?6,?7,?8,?7,?8)",
                       {settlement_id, release.deal_id, position, holdback->amount_cents, holdback->release_after, now,
                        work.actor.id, work.actor.name}));
  TRY(post_phone_deal_ledger_entry(work, DealLedgerPosting{.deal_id = release.deal_id,
                                                           .credit_id = *holdback->credit_id,
                                                           .amount_cents = -holdback->amount_cents,
                                                           .source_type = "holdback_release",
                                                           .source_id = holdback->id,
                                                           .reference = "Deal-" + holdback->ref,
                                                           .notes = "Holdback released",
                                                           .idempotency_key = release.idempotency_key}));
  TRY(db::conn_execute(c,
                       "UPDATE phone_deal_holdbacks SET released_at=?1,operation_idempotency_key=?2,version=version+1,"
                       "updated_at=?1,updated_by_id=?3,updated_by_name=?4 WHERE id=?5",
                       {now, release.idempotency_key, work.actor.id, work.actor.name, holdback->id}));
  TRY(update_phone_deal_status(work, release.deal_id, release.expected_version, "open", SettledAtChange{true, std::nullopt}));
  return load_phone_deal_result(c, release.deal_id);
}

Result<json::Value> db_phone_deal_release_holdback(db::Database& database, const DealClock& clock,
                                                   HoldbackRelease release, std::int64_t actor_user_id,
                                                   std::string_view actor_name) {
  const std::string key = TRY(require_idempotency_key(release.idempotency_key));
  json::Object request;
  request.set("deal_id", json::Value(release.deal_id));
  request.set("expected_version", json::Value(release.expected_version));
  release.idempotency_key = key;
  return run_idempotent_deal_command(
      database, clock,
      DealCommand{.command = "phone_deal.release_holdback",
                  .idempotency_key = key,
                  .request = json::Value(std::move(request)),
                  .deal_id = release.deal_id,
                  .actor_user_id = actor_user_id,
                  .actor_name = actor_name},
      [&release](DealWork& work) { return release_deal_holdback(work, release); });
}

Result<json::Value> db_phone_deal_forfeit_holdback(db::Database& database, const DealClock& clock,
                                                   HoldbackForfeit forfeit, std::int64_t actor_user_id,
                                                   std::string_view actor_name) {
  const std::string key = TRY(require_idempotency_key(forfeit.idempotency_key));
  json::Object request;
  request.set("deal_id", json::Value(forfeit.deal_id));
  request.set("reason", json::Value(forfeit.reason));
  request.set("expected_version", json::Value(forfeit.expected_version));
  forfeit.idempotency_key = key;
  return run_idempotent_deal_command(
      database, clock,
      DealCommand{.command = "phone_deal.forfeit_holdback",
                  .idempotency_key = key,
                  .request = json::Value(std::move(request)),
                  .deal_id = forfeit.deal_id,
                  .actor_user_id = actor_user_id,
                  .actor_name = actor_name},
      [&forfeit](DealWork& work) { return forfeit_deal_holdback(work, forfeit); });
}

}  // namespace pos::phone
