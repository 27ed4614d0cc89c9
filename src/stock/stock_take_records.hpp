// The records of stock counting as they travel to the user interface: a
// session with the running totals of its lines, one line of a session, a
// one-shot stock take and one item of its saved items text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::stock {

struct StockTakeSession {
  std::string session_number;
  std::string status;
  std::optional<std::string> started_by;
  std::string started_at;
  std::optional<std::string> committed_at;
  std::optional<std::string> cancelled_at;
  std::optional<std::string> notes;
  std::string mode;
  std::string name;
  std::optional<std::string> location;
  std::string assignees_json;
  std::string priority;
  std::string scope_json;
  std::string strategy;
  bool approval_required = true;
  std::optional<std::string> paused_at;
  std::optional<std::string> review_started_at;
  std::optional<std::string> last_activity_at;
  std::int64_t total_products = 0;
  std::int64_t counted_products = 0;
  std::int64_t variance_count = 0;
  std::int64_t net_variance = 0;
  std::optional<double> financial_impact;  // none when not finite
  std::int64_t pending_approvals = 0;
};
POS_RECORD(StockTakeSession, "StockTakeSession",
           field("session_number", &StockTakeSession::session_number, required),
           field("status", &StockTakeSession::status, required),
           field("started_by", &StockTakeSession::started_by, optional),
           field("started_at", &StockTakeSession::started_at, required),
           field("committed_at", &StockTakeSession::committed_at, optional),
           field("cancelled_at", &StockTakeSession::cancelled_at, optional),
           field("notes", &StockTakeSession::notes, optional),
           field("mode", &StockTakeSession::mode, required),
           field("name", &StockTakeSession::name, required),
           field("location", &StockTakeSession::location, optional),
           field("assignees_json", &StockTakeSession::assignees_json, required),
           field("priority", &StockTakeSession::priority, required),
           field("scope_json", &StockTakeSession::scope_json, required),
           field("strategy", &StockTakeSession::strategy, required),
           field("approval_required", &StockTakeSession::approval_required, required),
           field("paused_at", &StockTakeSession::paused_at, optional),
           field("review_started_at", &StockTakeSession::review_started_at, optional),
           field("last_activity_at", &StockTakeSession::last_activity_at, optional),
           field("total_products", &StockTakeSession::total_products, required),
           field("counted_products", &StockTakeSession::counted_products, required),
           field("variance_count", &StockTakeSession::variance_count, required),
           field("net_variance", &StockTakeSession::net_variance, required),
           field("financial_impact", &StockTakeSession::financial_impact, optional),
           field("pending_approvals", &StockTakeSession::pending_approvals, required));

// One line of a session, with the product's picture, category, supplier and
// unit cost as they are when the list is read.
struct StockTakeLine {
  std::int64_t id = 0;
  std::optional<std::int64_t> product_id;
  std::string product_barcode;
  std::string product_name;
  std::int32_t expected_quantity = 0;
  std::int32_t actual_quantity = 0;
  std::int32_t variance = 0;
  bool approved = false;
  bool counted = false;
  std::optional<std::string> counted_by;
  std::optional<std::string> recorded_at;
  std::optional<std::string> notes;
  std::optional<std::string> reviewed_by;
  std::optional<std::string> reviewed_at;
  std::optional<std::string> image_url;
  std::optional<std::string> category;
  std::optional<std::int64_t> supplier_id;
  std::optional<double> unit_cost;  // none when not finite
};
POS_RECORD(StockTakeLine, "StockTakeLine",
           field("id", &StockTakeLine::id, required),
           field("product_id", &StockTakeLine::product_id, optional),
           field("product_barcode", &StockTakeLine::product_barcode, required),
           field("product_name", &StockTakeLine::product_name, required),
           field("expected_quantity", &StockTakeLine::expected_quantity, required),
           field("actual_quantity", &StockTakeLine::actual_quantity, required),
           field("variance", &StockTakeLine::variance, required),
           field("approved", &StockTakeLine::approved, required),
           field("counted", &StockTakeLine::counted, required),
           field("counted_by", &StockTakeLine::counted_by, optional),
           field("recorded_at", &StockTakeLine::recorded_at, optional),
           field("notes", &StockTakeLine::notes, optional),
           field("reviewed_by", &StockTakeLine::reviewed_by, optional),
           field("reviewed_at", &StockTakeLine::reviewed_at, optional),
           field("image_url", &StockTakeLine::image_url, optional),
           field("category", &StockTakeLine::category, optional),
           field("supplier_id", &StockTakeLine::supplier_id, optional),
           field("unit_cost", &StockTakeLine::unit_cost, optional));

// A one-shot stock take as listed. Columns the table lets be NULL come out
// as null rather than failing the list.
struct StockTakeEntry {
  std::int64_t id = 0;
  std::string session_id;
  std::string name;
  std::string status;
  std::string started_at;
  std::optional<std::string> completed_at;
  std::optional<std::string> started_by;
  std::int64_t total_products = 0;
  std::int64_t counted_products = 0;
  std::int64_t discrepancies = 0;
  std::optional<std::string> notes;
  std::string items_json;
};
POS_RECORD(StockTakeEntry, "StockTakeEntry",
           field("id", &StockTakeEntry::id, required),
           field("session_id", &StockTakeEntry::session_id, required),
           field("name", &StockTakeEntry::name, required),
           field("status", &StockTakeEntry::status, required),
           field("started_at", &StockTakeEntry::started_at, required),
           field("completed_at", &StockTakeEntry::completed_at, optional),
           field("started_by", &StockTakeEntry::started_by, optional),
           field("total_products", &StockTakeEntry::total_products, required),
           field("counted_products", &StockTakeEntry::counted_products, required),
           field("discrepancies", &StockTakeEntry::discrepancies, required),
           field("notes", &StockTakeEntry::notes, optional),
           field("items_json", &StockTakeEntry::items_json, required));

// One item of a one-shot stock take's items text; no counted quantity means
// the item is still pending.
struct StockTakeItemPayload {
  std::string barcode;
  std::string product_name;
  std::optional<std::int64_t> counted_quantity;
  std::string notes;
};
POS_RECORD(StockTakeItemPayload, "StockTakeItemPayload",
           field("barcode", &StockTakeItemPayload::barcode, required),
           field("product_name", &StockTakeItemPayload::product_name, default_value),
           field("counted_quantity", &StockTakeItemPayload::counted_quantity, optional),
           field("notes", &StockTakeItemPayload::notes, default_value));

}  // namespace pos::stock
