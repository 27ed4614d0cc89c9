#include "phone/deals/phone_deal_detail_store.hpp"

#include <vector>

#include "db/statement.hpp"
#include "phone/deals/phone_deal_row_readers.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {
namespace {

json::Value payout_object(const std::string& mode, std::optional<std::int64_t> owner_amount,
                          std::optional<std::int64_t> basis_points, std::optional<std::int64_t> owner_floor) {
  if (mode == "commission")
    return json::Value::object(
        {{"mode", "commission"}, {"shop_pct", static_cast<double>(basis_points.value_or(0)) / 100.0}});
  if (mode == "fixed") return json::Value::object({{"mode", "fixed"}, {"owner_amount_cents", owner_amount.value_or(0)}});
  return json::Value::object({{"mode", "above"}, {"owner_floor_cents", owner_floor.value_or(0)}});
}

}  // namespace

Result<std::optional<PhoneDealDetail>> read_phone_deal(db::Connection& c, std::string_view deal_id) {
  auto header = TRY(db::query_optional_row(
      c,
      "SELECT d.ref,d.kind,d.status,d.currency,d.version,d.notes,d.operator,d.created_at,d.credit_id,\n"
      "                d.settled_at,d.reversed_at,d.reversal_reason,d.archived_at,d.updated_at,p.kind,p.name,p.phone,"
      "p.cin,p.party_key\n"
      "         FROM phone_deals d JOIN phone_deal_parties p ON p.id=d.party_id WHERE d.id=?1",
      {deal_id}, [](const db::Row& row) -> Result<PhoneDealDetail> {
        PhoneDealDetail d;
        d.ref = TRY(row.get_text(0));
        d.kind = TRY(row.get_text(1));
        d.status = TRY(row.get_text(2));
        d.currency = TRY(row.get_text(3));
        d.version = TRY(row.get_int64(4));
        d.notes = TRY(row.get_text(5));
        d.operator_name = TRY(row.get_text(6));
        d.created_at = TRY(row.get_text(7));
        d.credit_id = TRY(row.get_optional_int64(8));
        d.settled_at = TRY(row.get_optional_text(9));
        d.reversed_at = TRY(row.get_optional_text(10));
        d.reversal_reason = TRY(row.get_optional_text(11));
        d.archived_at = TRY(row.get_optional_text(12));
        d.updated_at = TRY(row.get_text(13));
        d.party.kind = TRY(row.get_text(14));
        d.party.name = TRY(row.get_text(15));
        d.party.phone = TRY(row.get_text(16));
        d.party.cin = TRY(row.get_text(17));
        d.party.credit_customer_id = TRY(row.get_text(18));
        return d;
      }));
  if (!header) return std::optional<PhoneDealDetail>();
  PhoneDealDetail deal = std::move(*header);
  deal.id = std::string(deal_id);

  deal.lines = TRY(db::query_rows(
      c,
      "SELECT id,side,kind,label,value_cents,qty,phone_register_id,product_barcode,service_order_id,destination,imei,"
      "grade\n         FROM phone_deal_lines WHERE deal_id=?1 ORDER BY line_order",
      {deal_id}, read_phone_deal_line_row));

  auto settlements = TRY(db::query_rows(
      c,
      "SELECT id,direction,method,amount_cents,paid_cents,due_date,expires_at,pay_as_sold,note,\n"
      "                cheque_number,cheque_bank,cheque_due_date,cheque_status,cheque_bounced_reason\n"
      "         FROM phone_deal_settlements WHERE deal_id=?1 ORDER BY settlement_order",
      {deal_id}, read_phone_deal_settlement_row));
  for (auto& row : settlements) {
    PhoneDealSettlement s;
    s.id = row.id;
    s.direction = row.direction;
    s.method = row.method;
    s.amount_cents = row.amount_cents;
    s.paid_cents = row.paid_cents;
    s.due_date = row.due_date;
    s.expires_at = row.expires_at;
    s.pay_as_sold = row.pay_as_sold != 0;
    s.note = row.note;
    if (row.cheque_number)
      s.cheque = PhoneDealCheque{row.cheque_bank, row.cheque_bounced_reason, row.cheque_due_date, *row.cheque_number,
                                 row.cheque_status.value_or("pending")};
    s.schedule = TRY(db::query_rows(
        c,
        "SELECT due_date,amount_cents,paid_cents,paid_at FROM phone_deal_installment_slices WHERE settlement_id=?1 "
        "ORDER BY slice_order",
        {row.id}, read_installment_slice_row));
    deal.settlements.push_back(std::move(s));
  }

  deal.holdback = TRY(db::query_optional_row(
      c, "SELECT amount_cents,release_after,reason,released_at,forfeited_at,note FROM phone_deal_holdbacks WHERE deal_id=?1",
      {deal_id}, [](const db::Row& row) -> Result<PhoneDealHoldback> {
        PhoneDealHoldback h;
        h.amount_cents = TRY(row.get_int64(0));
        h.release_after = TRY(row.get_text(1));
        h.reason = TRY(row.get_text(2));
        h.released_at = TRY(row.get_optional_text(3));
        h.forfeited_at = TRY(row.get_optional_text(4));
        h.note = TRY(row.get_text(5));
        return h;
      }));

  deal.collateral = TRY(db::query_optional_row(
      c, "SELECT kind,description,blob_ref,returned_at FROM phone_deal_collateral WHERE deal_id=?1", {deal_id},
      [](const db::Row& row) -> Result<PhoneDealCollateral> {
        PhoneDealCollateral k;
        k.kind = TRY(row.get_text(0));
        k.description = TRY(row.get_text(1));
        k.blob_ref = TRY(row.get_optional_text(2));
        k.returned_at = TRY(row.get_optional_text(3));
        return k;
      }));

  deal.consignment = TRY(db::query_optional_row(
      c,
      "SELECT payout_mode,owner_amount_cents,shop_pct_basis_points,owner_floor_cents,deadline,ask_price_cents,sold_at,"
      "\n                sold_price_cents,sold_sale_id,owner_paid_at,returned_at,revoked_at FROM phone_deal_consignments "
      "WHERE deal_id=?1",
      {deal_id}, [](const db::Row& row) -> Result<PhoneDealConsignment> {
        PhoneDealConsignment t;
        const std::string mode = TRY(row.get_text(0));
        const auto owner_amount = TRY(row.get_optional_int64(1));
        const auto basis_points = TRY(row.get_optional_int64(2));
        const auto owner_floor = TRY(row.get_optional_int64(3));
        t.payout = payout_object(mode, owner_amount, basis_points, owner_floor);
        t.deadline = TRY(row.get_optional_text(4));
        t.ask_price_cents = TRY(row.get_int64(5));
        t.sold_at = TRY(row.get_optional_text(6));
        t.sold_price_cents = TRY(row.get_optional_int64(7));
        t.sold_sale_id = TRY(row.get_optional_int64(8));
        t.owner_paid_at = TRY(row.get_optional_text(9));
        t.returned_at = TRY(row.get_optional_text(10));
        t.revoked_at = TRY(row.get_optional_text(11));
        return t;
      }));
  return std::optional<PhoneDealDetail>(std::move(deal));
}

Result<json::Value> load_phone_deal_result(db::Connection& c, std::string_view deal_id) {
  auto deal = TRY(read_phone_deal(c, deal_id));
  if (!deal) return refuse("phone deal not found");
  return json::to_value(*deal);
}

}  // namespace pos::phone
