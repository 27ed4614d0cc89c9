// Row readers of the deal queries: each turns one result row into one value;
// columns are read by their exact storage class, so a NULL where the schema
// forbids one fails the query instead of reading as 0 or "".
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "phone/deals/phone_deal_records.hpp"

namespace pos::phone {

// id,side,kind,label,value_cents,qty,phone_register_id,product_barcode,
// service_order_id,destination,imei,grade
Result<PhoneDealLine> read_phone_deal_line_row(const db::Row& row);
// due_date,amount_cents,paid_cents,paid_at
Result<PhoneDealSlice> read_installment_slice_row(const db::Row& row);
// id,migration_id,source_key,source_index,raw_json,error,resolved_at,version,created_at,updated_at
Result<DealQuarantineRow> read_deal_quarantine_row(const db::Row& row);
// id,party_key,max_we_owe_cents,max_they_owe_cents,version,updated_at
Result<PartyCreditLimitRow> read_party_credit_limit_row(const db::Row& row);
// The fourteen settlement columns, in the order of PhoneDealSettlementRow.
Result<PhoneDealSettlementRow> read_phone_deal_settlement_row(const db::Row& row);
// id,signed_amount_cents
Result<DealLedgerLinkRow> read_deal_ledger_link_row(const db::Row& row);
// A bare id or reference in column 0.
Result<std::string> read_phone_deal_id_row(const db::Row& row);

// id,direction,method,amount_cents of a new deal's settlements.
struct SettlementPostingRow {
  std::string id;
  std::string direction;
  std::string method;
  std::int64_t amount_cents = 0;
};
Result<SettlementPostingRow> read_settlement_posting_row(const db::Row& row);

// id,amount_cents,paid_cents of an instalment slice.
struct SliceBalanceRow {
  std::string id;
  std::int64_t amount_cents = 0;
  std::int64_t paid_cents = 0;
};
Result<SliceBalanceRow> read_slice_balance_row(const db::Row& row);

}  // namespace pos::phone
