// The records of a phone deal as it leaves the core: the detail record that
// every deal command answers, the objects it is built from, and the few row
// shapes the deal operations read. Fields are declared in byte order of
// their keys, so the written text matches a value tree of the same members.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::phone {

// One deal line (a row of phone_deal_lines, without its ownership state).
struct PhoneDealLine {
  std::optional<std::string> destination;
  std::optional<std::string> grade;
  std::string id;
  std::optional<std::string> imei;
  std::string kind;
  std::string label;
  std::optional<std::int64_t> phone_register_id;
  std::optional<std::string> product_barcode;
  std::int64_t qty = 1;
  std::optional<std::string> service_order_id;
  std::string side;
  std::int64_t value_cents = 0;

  friend bool operator==(const PhoneDealLine&, const PhoneDealLine&) = default;
};
POS_RECORD(PhoneDealLine, "PhoneDealLine",
           field("destination", &PhoneDealLine::destination, optional),
           field("grade", &PhoneDealLine::grade, optional),
           field("id", &PhoneDealLine::id, required),
           field("imei", &PhoneDealLine::imei, optional),
           field("kind", &PhoneDealLine::kind, required),
           field("label", &PhoneDealLine::label, required),
           field("phone_register_id", &PhoneDealLine::phone_register_id, optional),
           field("product_barcode", &PhoneDealLine::product_barcode, optional),
           field("qty", &PhoneDealLine::qty, required),
           field("service_order_id", &PhoneDealLine::service_order_id, optional),
           field("side", &PhoneDealLine::side, required),
           field("value_cents", &PhoneDealLine::value_cents, required));

// One instalment of a settlement; it carries no id of its own.
struct PhoneDealSlice {
  std::int64_t amount_cents = 0;
  std::string due_date;
  std::optional<std::string> paid_at;
  std::int64_t paid_cents = 0;

  friend bool operator==(const PhoneDealSlice&, const PhoneDealSlice&) = default;
};
POS_RECORD(PhoneDealSlice, "PhoneDealSlice",
           field("amount_cents", &PhoneDealSlice::amount_cents, required),
           field("due_date", &PhoneDealSlice::due_date, required),
           field("paid_at", &PhoneDealSlice::paid_at, optional),
           field("paid_cents", &PhoneDealSlice::paid_cents, required));

struct PhoneDealCheque {
  std::optional<std::string> bank;
  std::optional<std::string> bounced_reason;
  std::optional<std::string> due_date;
  std::string number;
  std::string status;  // "pending" when the column is NULL

  friend bool operator==(const PhoneDealCheque&, const PhoneDealCheque&) = default;
};
POS_RECORD(PhoneDealCheque, "PhoneDealCheque",
           field("bank", &PhoneDealCheque::bank, optional),
           field("bounced_reason", &PhoneDealCheque::bounced_reason, optional),
           field("due_date", &PhoneDealCheque::due_date, optional),
           field("number", &PhoneDealCheque::number, required),
           field("status", &PhoneDealCheque::status, required));

struct PhoneDealSettlement {
  std::int64_t amount_cents = 0;
  std::optional<PhoneDealCheque> cheque;
  std::string direction;
  std::optional<std::string> due_date;
  std::optional<std::string> expires_at;
  std::string id;
  std::string method;
  std::string note;
  std::int64_t paid_cents = 0;
  bool pay_as_sold = false;
  std::vector<PhoneDealSlice> schedule;

  friend bool operator==(const PhoneDealSettlement&, const PhoneDealSettlement&) = default;
};
POS_RECORD(PhoneDealSettlement, "PhoneDealSettlement",
           field("amount_cents", &PhoneDealSettlement::amount_cents, required),
           field("cheque", &PhoneDealSettlement::cheque, optional),
           field("direction", &PhoneDealSettlement::direction, required),
           field("due_date", &PhoneDealSettlement::due_date, optional),
           field("expires_at", &PhoneDealSettlement::expires_at, optional),
           field("id", &PhoneDealSettlement::id, required),
           field("method", &PhoneDealSettlement::method, required),
           field("note", &PhoneDealSettlement::note, required),
           field("paid_cents", &PhoneDealSettlement::paid_cents, required),
           field("pay_as_sold", &PhoneDealSettlement::pay_as_sold, required),
           field("schedule", &PhoneDealSettlement::schedule, required));

struct PhoneDealHoldback {
  std::int64_t amount_cents = 0;
  std::optional<std::string> forfeited_at;
  std::string note;
  std::string reason;
  std::string release_after;
  std::optional<std::string> released_at;

  friend bool operator==(const PhoneDealHoldback&, const PhoneDealHoldback&) = default;
};
POS_RECORD(PhoneDealHoldback, "PhoneDealHoldback",
           field("amount_cents", &PhoneDealHoldback::amount_cents, required),
           field("forfeited_at", &PhoneDealHoldback::forfeited_at, optional),
           field("note", &PhoneDealHoldback::note, required),
           field("reason", &PhoneDealHoldback::reason, required),
           field("release_after", &PhoneDealHoldback::release_after, required),
           field("released_at", &PhoneDealHoldback::released_at, optional));

struct PhoneDealCollateral {
  std::optional<std::string> blob_ref;
  std::string description;
  std::string kind;
  std::optional<std::string> returned_at;

  friend bool operator==(const PhoneDealCollateral&, const PhoneDealCollateral&) = default;
};
POS_RECORD(PhoneDealCollateral, "PhoneDealCollateral",
           field("blob_ref", &PhoneDealCollateral::blob_ref, optional),
           field("description", &PhoneDealCollateral::description, required),
           field("kind", &PhoneDealCollateral::kind, required),
           field("returned_at", &PhoneDealCollateral::returned_at, optional));

struct PhoneDealConsignment {
  std::int64_t ask_price_cents = 0;
  std::optional<std::string> deadline;
  std::optional<std::string> owner_paid_at;
  // {"mode": "commission", "shop_pct": real} | {"mode": "fixed",
  // "owner_amount_cents": n} | {"mode": "above", "owner_floor_cents": n}
  json::Value payout;
  std::optional<std::string> returned_at;
  std::optional<std::string> revoked_at;
  std::optional<std::string> sold_at;
  std::optional<std::int64_t> sold_price_cents;
  std::optional<std::int64_t> sold_sale_id;

  friend bool operator==(const PhoneDealConsignment&, const PhoneDealConsignment&) = default;
};
POS_RECORD(PhoneDealConsignment, "PhoneDealConsignment",
           field("ask_price_cents", &PhoneDealConsignment::ask_price_cents, required),
           field("deadline", &PhoneDealConsignment::deadline, optional),
           field("owner_paid_at", &PhoneDealConsignment::owner_paid_at, optional),
           field("payout", &PhoneDealConsignment::payout, required),
           field("returned_at", &PhoneDealConsignment::returned_at, optional),
           field("revoked_at", &PhoneDealConsignment::revoked_at, optional),
           field("sold_at", &PhoneDealConsignment::sold_at, optional),
           field("sold_price_cents", &PhoneDealConsignment::sold_price_cents, optional),
           field("sold_sale_id", &PhoneDealConsignment::sold_sale_id, optional));

struct PhoneDealParty {
  std::string cin;
  std::string credit_customer_id;  // the party key
  std::string kind;
  std::string name;
  std::string phone;

  friend bool operator==(const PhoneDealParty&, const PhoneDealParty&) = default;
};
POS_RECORD(PhoneDealParty, "PhoneDealParty",
           field("cin", &PhoneDealParty::cin, required),
           field("credit_customer_id", &PhoneDealParty::credit_customer_id, required),
           field("kind", &PhoneDealParty::kind, required),
           field("name", &PhoneDealParty::name, required),
           field("phone", &PhoneDealParty::phone, required));

// The one shape of a deal: answered by the get command, by every changing
// command after its change, by the list pages, and stored as the result of
// an idempotent operation. It mirrors the rows and carries no totals.
struct PhoneDealDetail {
  std::optional<std::string> archived_at;
  std::optional<PhoneDealCollateral> collateral;
  std::optional<PhoneDealConsignment> consignment;
  std::string created_at;
  std::optional<std::int64_t> credit_id;
  std::string currency;
  std::optional<PhoneDealHoldback> holdback;
  std::string id;
  std::string kind;
  std::vector<PhoneDealLine> lines;
  std::string notes;
  std::string operator_name;
  PhoneDealParty party;
  std::string ref;
  std::optional<std::string> reversal_reason;
  std::optional<std::string> reversed_at;
  std::optional<std::string> settled_at;
  std::vector<PhoneDealSettlement> settlements;
  std::string status;
  std::string updated_at;
  std::int64_t version = 1;

  friend bool operator==(const PhoneDealDetail&, const PhoneDealDetail&) = default;
};
POS_RECORD(PhoneDealDetail, "PhoneDealDetail",
           field("archived_at", &PhoneDealDetail::archived_at, optional),
           field("collateral", &PhoneDealDetail::collateral, optional),
           field("consignment", &PhoneDealDetail::consignment, optional),
           field("created_at", &PhoneDealDetail::created_at, required),
           field("credit_id", &PhoneDealDetail::credit_id, optional),
           field("currency", &PhoneDealDetail::currency, required),
           field("holdback", &PhoneDealDetail::holdback, optional),
           field("id", &PhoneDealDetail::id, required),
           field("kind", &PhoneDealDetail::kind, required),
           field("lines", &PhoneDealDetail::lines, required),
           field("notes", &PhoneDealDetail::notes, required),
           field("operator", &PhoneDealDetail::operator_name, required),
           field("party", &PhoneDealDetail::party, required),
           field("ref", &PhoneDealDetail::ref, required),
           field("reversal_reason", &PhoneDealDetail::reversal_reason, optional),
           field("reversed_at", &PhoneDealDetail::reversed_at, optional),
           field("settled_at", &PhoneDealDetail::settled_at, optional),
           field("settlements", &PhoneDealDetail::settlements, required),
           field("status", &PhoneDealDetail::status, required),
           field("updated_at", &PhoneDealDetail::updated_at, required),
           field("version", &PhoneDealDetail::version, required));

// A party's ceilings as the credit-limit list shows them.
struct PartyCreditLimitRow {
  std::string id;
  std::int64_t max_they_owe_cents = 0;
  std::int64_t max_we_owe_cents = 0;
  std::string party_key;
  std::string updated_at;
  std::int64_t version = 1;

  friend bool operator==(const PartyCreditLimitRow&, const PartyCreditLimitRow&) = default;
};
POS_RECORD(PartyCreditLimitRow, "PartyCreditLimitRow",
           field("id", &PartyCreditLimitRow::id, required),
           field("max_they_owe_cents", &PartyCreditLimitRow::max_they_owe_cents, required),
           field("max_we_owe_cents", &PartyCreditLimitRow::max_we_owe_cents, required),
           field("party_key", &PartyCreditLimitRow::party_key, required),
           field("updated_at", &PartyCreditLimitRow::updated_at, required),
           field("version", &PartyCreditLimitRow::version, required));

// A legacy record held back by the import, as the quarantine list shows it;
// raw_json is the stored text, not parsed.
struct DealQuarantineRow {
  std::string created_at;
  std::string error;
  std::string id;
  std::string migration_id;
  std::string raw_json;
  std::optional<std::string> resolved_at;
  std::string source_key;
  std::optional<std::int64_t> source_index;
  std::string updated_at;
  std::int64_t version = 1;

  friend bool operator==(const DealQuarantineRow&, const DealQuarantineRow&) = default;
};
POS_RECORD(DealQuarantineRow, "DealQuarantineRow",
           field("created_at", &DealQuarantineRow::created_at, required),
           field("error", &DealQuarantineRow::error, required),
           field("id", &DealQuarantineRow::id, required),
           field("migration_id", &DealQuarantineRow::migration_id, required),
           field("raw_json", &DealQuarantineRow::raw_json, required),
           field("resolved_at", &DealQuarantineRow::resolved_at, optional),
           field("source_key", &DealQuarantineRow::source_key, required),
           field("source_index", &DealQuarantineRow::source_index, optional),
           field("updated_at", &DealQuarantineRow::updated_at, required),
           field("version", &DealQuarantineRow::version, required));

// A settlement row as stored (pay_as_sold as its integer).
struct PhoneDealSettlementRow {
  std::string id;
  std::string direction;
  std::string method;
  std::int64_t amount_cents = 0;
  std::int64_t paid_cents = 0;
  std::optional<std::string> due_date;
  std::optional<std::string> expires_at;
  std::int64_t pay_as_sold = 0;
  std::string note;
  std::optional<std::string> cheque_number;
  std::optional<std::string> cheque_bank;
  std::optional<std::string> cheque_due_date;
  std::optional<std::string> cheque_status;
  std::optional<std::string> cheque_bounced_reason;
};

// A ledger link not yet reversed: its id and signed amount.
struct DealLedgerLinkRow {
  std::string id;
  std::int64_t signed_amount_cents = 0;
};

}  // namespace pos::phone
