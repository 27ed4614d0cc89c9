// What the purchase-order operations take and answer: an order with its lines
// as every command answers it (and as an idempotent operation stores it), the
// per-status counts, the list page, the receipt answer, and the inputs of
// creation and receipt as the user interface sends them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::purchasing {

// The exact status texts an order may hold.
inline constexpr std::string_view kPoDraft = "draft";
inline constexpr std::string_view kPoSent = "sent";
inline constexpr std::string_view kPoPartial = "partial";
inline constexpr std::string_view kPoReceived = "received";
inline constexpr std::string_view kPoCancelled = "cancelled";

struct PurchaseOrderLineRecord {
  std::string id;
  std::string product_barcode;
  std::string product_name;
  std::int64_t quantity_ordered = 0;
  std::int64_t quantity_received = 0;
  std::int64_t unit_cost_cents = 0;
  // quantity_ordered × unit_cost_cents, as the loading query computes it.
  std::int64_t total_cost_cents = 0;

  friend bool operator==(const PurchaseOrderLineRecord&, const PurchaseOrderLineRecord&) = default;
};
POS_RECORD(PurchaseOrderLineRecord, "PurchaseOrderLineRecord",
           field("id", &PurchaseOrderLineRecord::id, required),
           field("product_barcode", &PurchaseOrderLineRecord::product_barcode, required),
           field("product_name", &PurchaseOrderLineRecord::product_name, required),
           field("quantity_ordered", &PurchaseOrderLineRecord::quantity_ordered, required),
           field("quantity_received", &PurchaseOrderLineRecord::quantity_received, required),
           field("unit_cost_cents", &PurchaseOrderLineRecord::unit_cost_cents, required),
           field("total_cost_cents", &PurchaseOrderLineRecord::total_cost_cents, required));

// An order with its lines by line number. The stored answers of idempotent
// operations are this record's text, read back on a replay.
struct PurchaseOrderRecord {
  std::string id;
  std::string po_number;
  std::int64_t supplier_id = 0;
  std::string supplier_name;
  std::string status;
  std::vector<PurchaseOrderLineRecord> items;
  std::int64_t subtotal_cents = 0;
  std::int64_t tax_amount_cents = 0;
  std::int64_t total_amount_cents = 0;
  std::string notes;
  std::string expected_date;
  std::string created_at;
  std::string updated_at;
  // None until the order is fully received; written as null.
  std::optional<std::string> received_at;
  // The creating user's name (the user id is not part of the record).
  std::string created_by;
  std::int64_t version = 1;

  friend bool operator==(const PurchaseOrderRecord&, const PurchaseOrderRecord&) = default;
};
POS_RECORD(PurchaseOrderRecord, "PurchaseOrderRecord",
           field("id", &PurchaseOrderRecord::id, required),
           field("po_number", &PurchaseOrderRecord::po_number, required),
           field("supplier_id", &PurchaseOrderRecord::supplier_id, required),
           field("supplier_name", &PurchaseOrderRecord::supplier_name, required),
           field("status", &PurchaseOrderRecord::status, required),
           field("items", &PurchaseOrderRecord::items, required),
           field("subtotal_cents", &PurchaseOrderRecord::subtotal_cents, required),
           field("tax_amount_cents", &PurchaseOrderRecord::tax_amount_cents, required),
           field("total_amount_cents", &PurchaseOrderRecord::total_amount_cents, required),
           field("notes", &PurchaseOrderRecord::notes, required),
           field("expected_date", &PurchaseOrderRecord::expected_date, required),
           field("created_at", &PurchaseOrderRecord::created_at, required),
           field("updated_at", &PurchaseOrderRecord::updated_at, required),
           field("received_at", &PurchaseOrderRecord::received_at, optional),
           field("created_by", &PurchaseOrderRecord::created_by, required),
           field("version", &PurchaseOrderRecord::version, required));

// Orders per status over the whole table, and the value of those not cancelled.
struct PurchaseOrderStats {
  std::int64_t total = 0;
  std::int64_t draft = 0;
  std::int64_t sent = 0;
  std::int64_t partial = 0;
  std::int64_t received = 0;
  std::int64_t cancelled = 0;
  std::int64_t active_value_cents = 0;

  friend bool operator==(const PurchaseOrderStats&, const PurchaseOrderStats&) = default;
};
POS_RECORD(PurchaseOrderStats, "PurchaseOrderStats",
           field("total", &PurchaseOrderStats::total, required),
           field("draft", &PurchaseOrderStats::draft, required),
           field("sent", &PurchaseOrderStats::sent, required),
           field("partial", &PurchaseOrderStats::partial, required),
           field("received", &PurchaseOrderStats::received, required),
           field("cancelled", &PurchaseOrderStats::cancelled, required),
           field("active_value_cents", &PurchaseOrderStats::active_value_cents, required));

// One keyset page of orders, newest update first. Both cursor members are
// null on the last page.
struct PurchaseOrderPage {
  std::vector<PurchaseOrderRecord> orders;
  std::optional<std::string> next_before_updated_at;
  std::optional<std::string> next_before_id;
  std::int64_t total_matching = 0;
  PurchaseOrderStats stats;
};
POS_RECORD(PurchaseOrderPage, "PurchaseOrderPage",
           field("orders", &PurchaseOrderPage::orders, required),
           field("next_before_updated_at", &PurchaseOrderPage::next_before_updated_at, optional),
           field("next_before_id", &PurchaseOrderPage::next_before_id, optional),
           field("total_matching", &PurchaseOrderPage::total_matching, required),
           field("stats", &PurchaseOrderPage::stats, required));

// The answer of a goods receipt, stored whole under the kind "receive".
struct PurchaseOrderReceiptResult {
  PurchaseOrderRecord purchase_order;
  std::int64_t grn_id = 0;
  std::string rewind_event_id;

  friend bool operator==(const PurchaseOrderReceiptResult&, const PurchaseOrderReceiptResult&) = default;
};
POS_RECORD(PurchaseOrderReceiptResult, "PurchaseOrderReceiptResult",
           field("purchase_order", &PurchaseOrderReceiptResult::purchase_order, required),
           field("grn_id", &PurchaseOrderReceiptResult::grn_id, required),
           field("rewind_event_id", &PurchaseOrderReceiptResult::rewind_event_id, required));

// ---------------------------------------------------------------- inputs
// Readers check kinds only; the operations check values. Turned into value
// trees (keys sorted) these are also the request fingerprints.

struct CreateLineInput {
  std::string product_barcode;
  std::string product_name;
  std::int64_t quantity_ordered = 0;
  std::int64_t unit_cost_cents = 0;
};
POS_RECORD(CreateLineInput, "CreateLineInput",
           field("product_barcode", &CreateLineInput::product_barcode, required),
           field("product_name", &CreateLineInput::product_name, required),
           field("quantity_ordered", &CreateLineInput::quantity_ordered, required),
           field("unit_cost_cents", &CreateLineInput::unit_cost_cents, required));

struct CreatePurchaseOrderInput {
  std::int64_t supplier_id = 0;
  std::string supplier_name;
  std::vector<CreateLineInput> items;
  std::int64_t tax_amount_cents = 0;
  std::string notes;
  std::string expected_date;
};
POS_RECORD(CreatePurchaseOrderInput, "CreatePurchaseOrderInput",
           field("supplier_id", &CreatePurchaseOrderInput::supplier_id, required),
           field("supplier_name", &CreatePurchaseOrderInput::supplier_name, required),
           field("items", &CreatePurchaseOrderInput::items, required),
           field("tax_amount_cents", &CreatePurchaseOrderInput::tax_amount_cents, default_value),
           field("notes", &CreatePurchaseOrderInput::notes, default_value),
           field("expected_date", &CreatePurchaseOrderInput::expected_date, default_value));

struct ReceiveLineInput {
  std::string line_id;
  std::int64_t received_qty = 0;
  std::int64_t rejected_qty = 0;
  std::string reject_reason;
  std::optional<std::string> batch_id;
  std::optional<std::string> expiry_date;

  friend bool operator==(const ReceiveLineInput&, const ReceiveLineInput&) = default;
};
// batch_id and expiry_date are written as null when none, so the fingerprint
// text always holds both keys.
POS_RECORD(ReceiveLineInput, "ReceiveLineInput",
           field("line_id", &ReceiveLineInput::line_id, required),
           field("received_qty", &ReceiveLineInput::received_qty, required),
           field("rejected_qty", &ReceiveLineInput::rejected_qty, default_value),
           field("reject_reason", &ReceiveLineInput::reject_reason, default_value),
           field("batch_id", &ReceiveLineInput::batch_id, default_value),
           field("expiry_date", &ReceiveLineInput::expiry_date, default_value));

struct ReceivePurchaseOrderInput {
  std::string purchase_order_id;
  std::int64_t expected_version = 0;
  std::vector<ReceiveLineInput> lines;
  std::string notes;
};
POS_RECORD(ReceivePurchaseOrderInput, "ReceivePurchaseOrderInput",
           field("purchase_order_id", &ReceivePurchaseOrderInput::purchase_order_id, required),
           field("expected_version", &ReceivePurchaseOrderInput::expected_version, required),
           field("lines", &ReceivePurchaseOrderInput::lines, required),
           field("notes", &ReceivePurchaseOrderInput::notes, default_value));

}  // namespace pos::purchasing
