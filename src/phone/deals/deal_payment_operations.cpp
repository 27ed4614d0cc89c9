#include "phone/deals/deal_payment_operations.hpp"

#include <algorithm>
#include <vector>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "phone/legacy_json.hpp"
#include "phone/deals/phone_deal_detail_store.hpp"
#include "phone/deals/phone_deal_ledger.hpp"
#include "phone/deals/phone_deal_operation.hpp"

namespace pos::phone {
namespace {

struct PayableSettlement {
  std::string direction;
  std::string method;
  std::int64_t amount_cents = 0;
  std::int64_t paid_cents = 0;
  std::optional<std::string> cheque_status;
  std::optional<std::int64_t> credit_id;
  std::string ref;
};

struct OpenSlice {
  std::string id;
  std::int64_t amount_cents = 0;
  std::int64_t paid_cents = 0;
};

bool takes_recorded_payment(const PayableSettlement& s) {
  if (s.method == "account" || s.method == "voucher" || s.method == "installments" || s.method == "store_credit")
    return true;
  return s.method == "cheque" && s.cheque_status == "bounced";
}

Result<OpenSlice> read_open_slice(const db::Row& row) {
  return OpenSlice{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2))};
}

// Places the whole amount on the chosen slice, or on the unpaid slices
// earliest due first; a slice that becomes full gets its paid time.
Result<void> allocate_over_slices(DealWork& work, const DealPaymentInput& input, std::string_view now) {
  db::Connection& c = work.connection;
  std::vector<OpenSlice> slices;
  if (input.slice_index) {
    slices = TRY(db::query_rows(c,
                                "SELECT id,amount_cents,paid_cents FROM phone_deal_installment_slices WHERE "
                                "settlement_id=?1 AND slice_order=?2 ORDER BY slice_order",
                                {input.settlement_id, *input.slice_index}, read_open_slice));
  } else {
    slices = TRY(db::query_rows(c,
                                "SELECT id,amount_cents,paid_cents FROM phone_deal_installment_slices WHERE "
                                "settlement_id=?1 AND paid_cents<amount_cents AND ?2 IS NULL ORDER BY "
                                "due_date,slice_order",
                                {input.settlement_id, nullptr}, read_open_slice));
  }
  if (slices.empty()) return refuse("installment slice not found or already paid");
  if (input.slice_index && input.amount_cents > slices.front().amount_cents - slices.front().paid_cents)
    return refuse("payment exceeds selected installment slice outstanding amount");
  std::int64_t left = input.amount_cents;
  for (const OpenSlice& slice : slices) {
    if (left == 0) break;
    const std::int64_t portion = std::min(left, slice.amount_cents - slice.paid_cents);
    TRY(db::conn_execute(c,
                         "UPDATE phone_deal_installment_slices SET paid_cents=paid_cents+?1,paid_at=CASE WHEN "
                         "paid_cents+?1=amount_cents THEN ?2 ELSE NULL END,version=version+1,updated_at=?2,"
                         "updated_by_id=?3,updated_by_name=?4 WHERE id=?5",
                         {portion, now, work.actor.id, work.actor.name, slice.id}));
    left -= portion;
  }
  if (left > 0) return refuse("payment cannot be fully allocated to the selected installment slice(s)");
  return {};
}

}  // namespace

Result<DerivedDealStatus> derive_phone_deal_settlement_status(DealWork& work, std::string_view deal_id) {
  db::Connection& c = work.connection;
  const std::int64_t unpaid = TRY(db::query_row(
      c,
      "SELECT COUNT(*) FROM phone_deal_settlements WHERE deal_id=?1 AND paid_cents<amount_cents AND method IN "
      "('store_credit','account','installments','cheque','voucher')",
      {deal_id}, db::read_int64));
  const std::int64_t holdbacks = TRY(db::query_row(
      c, "SELECT COUNT(*) FROM phone_deal_holdbacks WHERE deal_id=?1 AND released_at IS NULL AND forfeited_at IS NULL",
      {deal_id}, db::read_int64));
  const std::int64_t consignments = TRY(db::query_row(
      c,
      "SELECT COUNT(*) FROM phone_deal_consignments WHERE deal_id=?1 AND ((sold_at IS NULL AND returned_at IS NULL) "
      "OR (sold_at IS NOT NULL AND owner_paid_at IS NULL AND COALESCE(owner_share_cents,0)>0))",
      {deal_id}, db::read_int64));
  if (unpaid + holdbacks + consignments < 1) return DerivedDealStatus{"settled", work.now_text()};
  return DerivedDealStatus{"open", std::nullopt};
}

Result<json::Value> record_phone_deal_payment(DealWork& work, const DealPaymentInput& input) {
  db::Connection& c = work.connection;
  TRY(check_phone_deal_version(c, input.deal_id, input.expected_version));
  TRY(ensure_phone_deal_mutable(c, input.deal_id));
  if (input.amount_cents <= 0) return refuse("payment amount must be positive");

  auto settlement = TRY(db::query_optional_row(
      c,
      "SELECT s.direction,s.method,s.amount_cents,s.paid_cents,s.cheque_status,d.credit_id,d.ref FROM "
      "phone_deal_settlements s JOIN phone_deals d ON d.id=s.deal_id WHERE s.id=?1 AND s.deal_id=?2",
      {input.settlement_id, input.deal_id}, [](const db::Row& row) -> Result<PayableSettlement> {
        return PayableSettlement{TRY(row.get_text(0)),          TRY(row.get_text(1)),
                                 TRY(row.get_int64(2)),         TRY(row.get_int64(3)),
                                 TRY(row.get_optional_text(4)), TRY(row.get_optional_int64(5)),
                                 TRY(row.get_text(6))};
      }));
  if (!settlement) return refuse("settlement not found");
  if (!takes_recorded_payment(*settlement))
    return refuse("this settlement is finalized by its dedicated method, not by recording a payment");
  if (input.amount_cents > settlement->amount_cents - settlement->paid_cents)
    return refuse("payment exceeds settlement outstanding amount");

  const std::string now = work.now_text();
  if (settlement->method == "installments") TRY(allocate_over_slices(work, input, now));

  TRY(db::conn_execute(c,
                       "UPDATE phone_deal_settlements SET paid_cents=paid_cents+?1,version=version+1,updated_at=?2,"
                       "updated_by_id=?3,updated_by_name=?4 WHERE id=?5",
                       {input.amount_cents, now, work.actor.id, work.actor.name, input.settlement_id}));
  const std::string note = input.note ? std::string(db::trim_unicode(*input.note)) : std::string();
  const std::string payment_id = work.new_id("dp");
  TRY(db::conn_execute(c,
                       "INSERT INTO phone_deal_payments (id,deal_id,settlement_id,amount_cents,note,idempotency_key,"
                       "created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
                       "(?1,?2,?3,?4,?5,?6,?7,?7,?8,?9,?8,?9)",
                       {payment_id, input.deal_id, input.settlement_id, input.amount_cents, note,
                        input.idempotency_key, now, work.actor.id, work.actor.name}));

  if (!settlement->credit_id) return refuse("deal credit account is missing");
  TRY(post_phone_deal_ledger_entry(work, DealLedgerPosting{
                                             .deal_id = input.deal_id,
                                             .credit_id = *settlement->credit_id,
                                             .amount_cents = settlement->direction == "in" ? -input.amount_cents
                                                                                           : input.amount_cents,
                                             .source_type = "payment",
                                             .source_id = payment_id,
                                             .reference = "Deal-" + settlement->ref,
                                             .notes = note.empty() ? std::string("Deal payment") : note,
                                             .idempotency_key = input.idempotency_key,
                                         }));

  const DerivedDealStatus derived = TRY(derive_phone_deal_settlement_status(work, input.deal_id));
  TRY(update_phone_deal_status(work, input.deal_id, input.expected_version, derived.status, SettledAtChange{true, derived.settled_at}));
  return load_phone_deal_result(c, input.deal_id);
}

Result<json::Value> db_phone_deal_record_payment(db::Database& database, const DealClock& clock,
                                                 DealPaymentInput input, std::int64_t actor_user_id,
                                                 std::string_view actor_name) {
  const std::string key = TRY(require_idempotency_key(input.idempotency_key));
  json::Object request;
  request.set("deal_id", json::Value(input.deal_id));
  request.set("settlement_id", json::Value(input.settlement_id));
  request.set("amount_cents", json::Value(input.amount_cents));
  request.set("slice_index", input.slice_index ? json::Value(*input.slice_index) : json::Value());
  request.set("note", input.note ? json::Value(*input.note) : json::Value());
  request.set("expected_version", json::Value(input.expected_version));
  input.idempotency_key = key;
  return run_idempotent_deal_command(
      database, clock,
      DealCommand{.command = "phone_deal.record_payment",
                  .idempotency_key = key,
                  .request = json::Value(std::move(request)),
                  .deal_id = input.deal_id,
                  .actor_user_id = actor_user_id,
                  .actor_name = actor_name},
      [&input](DealWork& work) { return record_phone_deal_payment(work, input); });
}

}  // namespace pos::phone
