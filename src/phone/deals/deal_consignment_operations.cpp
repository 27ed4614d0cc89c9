#include "phone/deals/deal_consignment_operations.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "db/statement.hpp"
#include "phone/deals/phone_deal_detail_store.hpp"
#include "phone/deals/phone_deal_ledger.hpp"
#include "phone/deals/phone_deal_operation.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {
namespace {

struct UnsoldConsignment {
  std::string id;
  ConsignmentTerms terms;
  std::optional<std::int64_t> credit_id;
  std::string ref;
};

struct UnpaidConsignment {
  std::string id;
  std::int64_t owner_share_cents = 0;
  std::optional<std::int64_t> credit_id;
  std::string ref;
};

Result<void> mark_incoming_lines(DealWork& work, std::string_view deal_id, std::string_view state,
                                 std::string_view now) {
  TRY(db::conn_execute(work.connection,
                       "UPDATE phone_deal_lines SET ownership_state=?1,version=version+1,updated_at=?2,"
                       "updated_by_id=?3,updated_by_name=?4 WHERE deal_id=?5 AND side='in'",
                       {state, now, work.actor.id, work.actor.name, deal_id}));
  return {};
}

}  // namespace

Result<std::int64_t> consignment_owner_share(const ConsignmentTerms& terms, std::int64_t price) {
  if (terms.payout_mode == "commission") {
    std::int64_t product = 0;
    std::int64_t rounded = 0;
    if (__builtin_mul_overflow(terms.shop_pct_basis_points.value_or(0), price, &product) ||
        __builtin_add_overflow(product, std::int64_t{5000}, &rounded))
      return refuse("consignment commission overflow");
    std::int64_t share = 0;
    if (__builtin_sub_overflow(price, rounded / 10000, &share)) return refuse("consignment owner share overflow");
    return share;
  }
  if (terms.payout_mode == "fixed") return terms.owner_amount_cents.value_or(0);
  return std::min(terms.owner_floor_cents.value_or(0), price);
}

Result<json::Value> mark_deal_consignment_sold(DealWork& work, const ConsignmentSale& sale) {
  db::Connection& c = work.connection;
  TRY(check_phone_deal_version(c, sale.deal_id, sale.expected_version));
  TRY(ensure_phone_deal_mutable(c, sale.deal_id));
  if (sale.sale_price_cents < 0) return refuse("sale price cannot be negative");
  auto consignment = TRY(db::query_optional_row(
      c,
      "SELECT c.id,c.payout_mode,c.owner_amount_cents,c.owner_floor_cents,c.shop_pct_basis_points,d.credit_id,d.ref "
      "FROM phone_deal_consignments c JOIN phone_deals d ON d.id=c.deal_id WHERE c.deal_id=?1 AND c.sold_at IS NULL "
      "AND c.returned_at IS NULL",
      {sale.deal_id}, [](const db::Row& row) -> Result<UnsoldConsignment> {
        return UnsoldConsignment{TRY(row.get_text(0)),
                                 ConsignmentTerms{TRY(row.get_text(1)), TRY(row.get_optional_int64(2)),
                                                  TRY(row.get_optional_int64(3)), TRY(row.get_optional_int64(4))},
                                 TRY(row.get_optional_int64(5)), TRY(row.get_text(6))};
      }));
  if (!consignment) return refuse("active consignment not found");
  const std::int64_t share = TRY(consignment_owner_share(consignment->terms, sale.sale_price_cents));
  if (share < 0) return refuse("computed owner share is invalid");
  if (share > 0) {
    if (!consignment->credit_id) return refuse("deal credit account is missing");
    TRY(post_phone_deal_ledger_entry(work, DealLedgerPosting{.deal_id = sale.deal_id,
                                                             .credit_id = *consignment->credit_id,
                                                             .amount_cents = -share,
                                                             .source_type = "consignment_sale",
                                                             .source_id = consignment->id,
                                                             .reference = "Deal-" + consignment->ref,
                                                             .notes = "Consignment owner share",
                                                             .idempotency_key = sale.idempotency_key}));
  }
  const std::string sold_at = work.now_text();
  TRY(db::conn_execute(c,
                       "UPDATE phone_deal_consignments SET sold_at=?1,sold_price_cents=?2,sold_sale_id=?3,"
                       "owner_share_cents=?4,operation_idempotency_key=?5,version=version+1,updated_at=?1,"
                       "updated_by_id=?6,updated_by_name=?7 WHERE id=?8",
                       {sold_at, sale.sale_price_cents, sale.sale_id, share, sale.idempotency_key, work.actor.id,
                        work.actor.name, consignment->id}));
  TRY(mark_incoming_lines(work, sale.deal_id, "sold_for_owner", work.now_text()));
  // A share still to pay keeps the deal open until the payout.
  if (share > 0) {
    TRY(update_phone_deal_status(work, sale.deal_id, sale.expected_version, "open", SettledAtChange{true, std::nullopt}));
  } else {
    TRY(update_phone_deal_status(work, sale.deal_id, sale.expected_version, "settled", SettledAtChange{true, work.now_text()}));
  }
  return load_phone_deal_result(c, sale.deal_id);
}

Result<json::Value> complete_deal_consignment_payout(DealWork& work, const ConsignmentPayout& payout) {
  db::Connection& c = work.connection;
  TRY(check_phone_deal_version(c, payout.deal_id, payout.expected_version));
  TRY(ensure_phone_deal_mutable(c, payout.deal_id));
  auto consignment = TRY(db::query_optional_row(
      c,
      "SELECT c.id,COALESCE(c.owner_share_cents,0),d.credit_id,d.ref FROM phone_deal_consignments c JOIN phone_deals "
      "d ON d.id=c.deal_id WHERE c.deal_id=?1 AND c.sold_at IS NOT NULL AND c.owner_paid_at IS NULL",
      {payout.deal_id}, [](const db::Row& row) -> Result<UnpaidConsignment> {
        return UnpaidConsignment{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_optional_int64(2)),
                                 TRY(row.get_text(3))};
      }));
  if (!consignment) return refuse("sold unpaid consignment not found");
  if (payout.amount_cents != consignment->owner_share_cents)
    return refuse(fmt::format("payout must exactly clear {} cents", consignment->owner_share_cents));
  if (consignment->owner_share_cents >= 1) {
    if (!consignment->credit_id) return refuse("deal credit account is missing");
    TRY(post_phone_deal_ledger_entry(work, DealLedgerPosting{.deal_id = payout.deal_id,
                                                             .credit_id = *consignment->credit_id,
                                                             .amount_cents = consignment->owner_share_cents,
                                                             .source_type = "consignment_payout",
                                                             .source_id = consignment->id,
                                                             .reference = "Deal-" + consignment->ref,
                                                             .notes = "Consignment owner paid",
                                                             .idempotency_key = payout.idempotency_key}));
  }
  const std::string now = work.now_text();
  TRY(db::conn_execute(c,
                       "UPDATE phone_deal_consignments SET owner_paid_at=?1,operation_idempotency_key=?2,"
                       "version=version+1,updated_at=?1,updated_by_id=?3,updated_by_name=?4 WHERE id=?5",
                       {now, payout.idempotency_key, work.actor.id, work.actor.name, consignment->id}));
  TRY(update_phone_deal_status(work, payout.deal_id, payout.expected_version, "settled", SettledAtChange{true, now}));
  return load_phone_deal_result(c, payout.deal_id);
}

Result<json::Value> return_deal_consignment(DealWork& work, const ConsignmentReturn& returned) {
  db::Connection& c = work.connection;
  TRY(check_phone_deal_version(c, returned.deal_id, returned.expected_version));
  TRY(ensure_phone_deal_mutable(c, returned.deal_id));
  const std::string now = work.now_text();
  const std::int64_t changed = TRY(db::conn_execute(
      c,
      "UPDATE phone_deal_consignments SET returned_at=?1,revoked_at=CASE WHEN ?2=1 THEN ?1 ELSE revoked_at END,"
      "operation_idempotency_key=?3,version=version+1,updated_at=?1,updated_by_id=?4,updated_by_name=?5 WHERE "
      "deal_id=?6 AND sold_at IS NULL AND returned_at IS NULL",
      {now, std::int64_t{returned.revoked ? 1 : 0}, returned.idempotency_key, work.actor.id, work.actor.name,
       returned.deal_id}));
  if (changed != 1) return refuse("active unsold consignment not found");
  TRY(mark_incoming_lines(work, returned.deal_id, "returned_to_owner", now));
  TRY(update_phone_deal_status(work, returned.deal_id, returned.expected_version, "settled", SettledAtChange{true, now}));
  return load_phone_deal_result(c, returned.deal_id);
}

Result<json::Value> db_phone_deal_mark_consignment_sold(db::Database& database, const DealClock& clock,
                                                        ConsignmentSale sale, std::int64_t actor_user_id,
                                                        std::string_view actor_name) {
  const std::string key = TRY(require_idempotency_key(sale.idempotency_key));
  json::Object request;
  request.set("deal_id", json::Value(sale.deal_id));
  request.set("sale_price_cents", json::Value(sale.sale_price_cents));
  request.set("sale_id", sale.sale_id ? json::Value(*sale.sale_id) : json::Value());
  request.set("expected_version", json::Value(sale.expected_version));
  sale.idempotency_key = key;
  return run_idempotent_deal_command(
      database, clock,
      DealCommand{.command = "phone_deal.mark_consignment_sold",
                  .idempotency_key = key,
                  .request = json::Value(std::move(request)),
                  .deal_id = sale.deal_id,
                  .actor_user_id = actor_user_id,
                  .actor_name = actor_name},
      [&sale](DealWork& work) { return mark_deal_consignment_sold(work, sale); });
}

Result<json::Value> db_phone_deal_complete_consignment_payout(db::Database& database, const DealClock& clock,
                                                              ConsignmentPayout payout, std::int64_t actor_user_id,
                                                              std::string_view actor_name) {
  const std::string key = TRY(require_idempotency_key(payout.idempotency_key));
  json::Object request;
  request.set("deal_id", json::Value(payout.deal_id));
  request.set("amount_cents", json::Value(payout.amount_cents));
  request.set("expected_version", json::Value(payout.expected_version));
  payout.idempotency_key = key;
  return run_idempotent_deal_command(
      database, clock,
      DealCommand{.command = "phone_deal.complete_consignment_payout",
                  .idempotency_key = key,
                  .request = json::Value(std::move(request)),
                  .deal_id = payout.deal_id,
                  .actor_user_id = actor_user_id,
                  .actor_name = actor_name},
      [&payout](DealWork& work) { return complete_deal_consignment_payout(work, payout); });
}

Result<json::Value> db_phone_deal_return_consignment(db::Database& database, const DealClock& clock,
                                                     ConsignmentReturn returned, std::int64_t actor_user_id,
                                                     std::string_view actor_name) {
  const std::string key = TRY(require_idempotency_key(returned.idempotency_key));
  json::Object request;
  request.set("deal_id", json::Value(returned.deal_id));
  request.set("revoked", json::Value(returned.revoked));
  request.set("expected_version", json::Value(returned.expected_version));
  returned.idempotency_key = key;
  return run_idempotent_deal_command(
      database, clock,
      DealCommand{.command = "phone_deal.return_consignment",
                  .idempotency_key = key,
                  .request = json::Value(std::move(request)),
                  .deal_id = returned.deal_id,
                  .actor_user_id = actor_user_id,
                  .actor_name = actor_name},
      [&returned](DealWork& work) { return return_deal_consignment(work, returned); });
}

}  // namespace pos::phone
