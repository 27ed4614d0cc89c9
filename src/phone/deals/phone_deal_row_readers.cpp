#include "phone/deals/phone_deal_row_readers.hpp"

namespace pos::phone {

Result<PhoneDealLine> read_phone_deal_line_row(const db::Row& row) {
  PhoneDealLine line;
  line.id = TRY(row.get_text(0));
  line.side = TRY(row.get_text(1));
  line.kind = TRY(row.get_text(2));
  line.label = TRY(row.get_text(3));
  line.value_cents = TRY(row.get_int64(4));
  line.qty = TRY(row.get_int64(5));
  line.phone_register_id = TRY(row.get_optional_int64(6));
  line.product_barcode = TRY(row.get_optional_text(7));
  line.service_order_id = TRY(row.get_optional_text(8));
  line.destination = TRY(row.get_optional_text(9));
  line.imei = TRY(row.get_optional_text(10));
  line.grade = TRY(row.get_optional_text(11));
  return line;
}

Result<PhoneDealSlice> read_installment_slice_row(const db::Row& row) {
  PhoneDealSlice slice;
  slice.due_date = TRY(row.get_text(0));
  slice.amount_cents = TRY(row.get_int64(1));
  slice.paid_cents = TRY(row.get_int64(2));
  slice.paid_at = TRY(row.get_optional_text(3));
  return slice;
}

Result<DealQuarantineRow> read_deal_quarantine_row(const db::Row& row) {
  DealQuarantineRow q;
  q.id = TRY(row.get_text(0));
  q.migration_id = TRY(row.get_text(1));
  q.source_key = TRY(row.get_text(2));
  q.source_index = TRY(row.get_optional_int64(3));
  q.raw_json = TRY(row.get_text(4));
  q.error = TRY(row.get_text(5));
  q.resolved_at = TRY(row.get_optional_text(6));
  q.version = TRY(row.get_int64(7));
  q.created_at = TRY(row.get_text(8));
  q.updated_at = TRY(row.get_text(9));
  return q;
}

Result<PartyCreditLimitRow> read_party_credit_limit_row(const db::Row& row) {
  PartyCreditLimitRow limit;
  limit.id = TRY(row.get_text(0));
  limit.party_key = TRY(row.get_text(1));
  limit.max_we_owe_cents = TRY(row.get_int64(2));
  limit.max_they_owe_cents = TRY(row.get_int64(3));
  limit.version = TRY(row.get_int64(4));
  limit.updated_at = TRY(row.get_text(5));
  return limit;
}

Result<PhoneDealSettlementRow> read_phone_deal_settlement_row(const db::Row& row) {
  PhoneDealSettlementRow s;
  s.id = TRY(row.get_text(0));
  s.direction = TRY(row.get_text(1));
  s.method = TRY(row.get_text(2));
  s.amount_cents = TRY(row.get_int64(3));
  s.paid_cents = TRY(row.get_int64(4));
  s.due_date = TRY(row.get_optional_text(5));
  s.expires_at = TRY(row.get_optional_text(6));
  s.pay_as_sold = TRY(row.get_int64(7));
  s.note = TRY(row.get_text(8));
  s.cheque_number = TRY(row.get_optional_text(9));
  s.cheque_bank = TRY(row.get_optional_text(10));
  s.cheque_due_date = TRY(row.get_optional_text(11));
  s.cheque_status = TRY(row.get_optional_text(12));
  s.cheque_bounced_reason = TRY(row.get_optional_text(13));
  return s;
}

Result<DealLedgerLinkRow> read_deal_ledger_link_row(const db::Row& row) {
  return DealLedgerLinkRow{TRY(row.get_text(0)), TRY(row.get_int64(1))};
}

Result<std::string> read_phone_deal_id_row(const db::Row& row) { return row.get_text(0); }

Result<SettlementPostingRow> read_settlement_posting_row(const db::Row& row) {
  return SettlementPostingRow{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2)),
                              TRY(row.get_int64(3))};
}

Result<SliceBalanceRow> read_slice_balance_row(const db::Row& row) {
  return SliceBalanceRow{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2))};
}

}  // namespace pos::phone
