#include "purchasing/purchase_order_legacy_import.hpp"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "history/rewind_common.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "purchasing/purchase_order_schema.hpp"

namespace pos::purchasing {

namespace {

constexpr std::string_view kMigrationId = "purchase-orders-v81";
constexpr std::string_view kSourceKey = "pos_purchase_orders";

struct ImportGate {
  std::string status;
  std::int64_t imported_count;
};

struct LegacyLine {
  std::string barcode;
  std::string name;
  std::int64_t quantity_ordered;
  std::int64_t quantity_received;
  std::int64_t unit_cost_cents;
};

const std::string* member_text(const json::Value& object, std::string_view key) {
  const auto* value = object.get(key);
  return value ? value->get_string() : nullptr;
}

std::string text_or(const json::Value& object, std::string_view key, std::string_view fallback) {
  const auto* text = member_text(object, key);
  return text ? *text : std::string(fallback);
}

const std::string* non_blank_text(const json::Value& object, std::string_view key) {
  const auto* text = member_text(object, key);
  return text && !db::trim_unicode(*text).empty() ? text : nullptr;
}

std::optional<std::int64_t> member_integer(const json::Value& object, std::string_view key) {
  const auto* value = object.get(key);
  return value && value->is_integer() ? value->get_i64() : std::nullopt;
}

Result<bool> exists(db::Connection& connection, std::string_view sql, db::Param param) {
  return db::query_row(connection, sql, {param}, [](const db::Row& row) { return row.get_bool(0); });
}

bool is_status(std::string_view status) {
  return status == "draft" || status == "sent" || status == "partial" || status == "received" ||
         status == "cancelled";
}

Result<LegacyLine> read_line(db::Connection& connection, const json::Value& item, std::set<std::string>& seen) {
  const auto* barcode = non_blank_text(item, "product_barcode");
  if (!barcode) return history::refuse("product_barcode is required");
  if (!seen.insert(*barcode).second) return history::refuse("Duplicate product barcode in legacy order: " + *barcode);
  if (!TRY(exists(connection, "SELECT COUNT(*) > 0 FROM products WHERE barcode=?1", *barcode)))
    return history::refuse("Product not found: " + *barcode);
  auto ordered = member_integer(item, "quantity_ordered");
  if (!ordered || *ordered < 1) return history::refuse("quantity_ordered must be positive");
  std::int64_t received = member_integer(item, "quantity_received").value_or(0);
  if (received < 0 || received > *ordered) return history::refuse("quantity_received is outside the ordered quantity");
  std::int64_t unit_cost = 0;
  if (const auto* cost = item.get("unit_cost")) unit_cost = std::max<std::int64_t>(legacy_money_cents(*cost).value_or(0), 0);
  return LegacyLine{*barcode, text_or(item, "product_name", *barcode), *ordered, received, unit_cost};
}

// Checks and stores one legacy order; true when imported, false when an order
// with its id already exists.
Result<bool> import_order(db::Connection& connection, const json::Value& element, std::size_t index) {
  if (!element.is_object()) return history::refuse("Legacy purchase order is not an object");
  auto supplier_id = member_integer(element, "supplier_id");
  if (!supplier_id) return history::refuse("supplier_id is required");
  if (!TRY(exists(connection, "SELECT COUNT(*) > 0 FROM suppliers WHERE id=?1", *supplier_id)))
    return history::refuse("Legacy supplier no longer exists");
  const auto* items = element.get("items");
  if (!items || !items->is_array() || items->as_array().empty()) return history::refuse("items are required");

  const auto* given_id = non_blank_text(element, "id");
  std::string id = given_id ? *given_id : "po-legacy-" + po_request_hash(element).substr(0, 24);
  if (TRY(exists(connection, "SELECT COUNT(*) > 0 FROM purchase_orders WHERE id=?1", id))) return false;

  std::string po_number;
  if (const auto* given = non_blank_text(element, "po_number")) {
    po_number = *given;
  } else {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "PO-LEGACY-%06zu", index + 1);
    po_number = buffer;
  }
  std::string status = "draft";
  if (const auto* given = member_text(element, "status")) {
    if (!is_status(*given)) return history::refuse("Invalid legacy status");
    status = *given;
  }
  auto created_at = text_or(element, "created_at", "1970-01-01T00:00:00Z");
  auto updated_at = text_or(element, "updated_at", created_at);
  auto created_by = text_or(element, "created_by", "Legacy import");

  std::vector<LegacyLine> lines;
  std::set<std::string> seen;
  std::int64_t subtotal = 0;
  for (const auto& item : items->as_array()) {
    auto line = TRY(read_line(connection, item, seen));
    std::int64_t line_total = 0;
    if (__builtin_mul_overflow(line.quantity_ordered, line.unit_cost_cents, &line_total))
      return history::refuse("Legacy line total overflow");
    if (__builtin_add_overflow(subtotal, line_total, &subtotal)) return history::refuse("Legacy order total overflow");
    lines.push_back(std::move(line));
  }
  std::int64_t tax = 0;
  if (const auto* given = element.get("tax_amount")) tax = std::max<std::int64_t>(legacy_money_cents(*given).value_or(0), 0);
  std::int64_t total = 0;
  if (__builtin_add_overflow(subtotal, tax, &total)) return history::refuse("Legacy order total overflow");

  auto created_by_user_id = TRY(db::query_row(connection,
                                              "SELECT CASE WHEN COUNT(*)=1 THEN MIN(id) END FROM users WHERE name=?1",
                                              {created_by}, db::read_optional_int64));
  const auto* received_at = member_text(element, "received_at");
  TRY(db::conn_execute(connection,
                       "INSERT INTO purchase_orders(id,po_number,supplier_id,supplier_name,status,subtotal_cents,"
                       "tax_amount_cents,total_amount_cents,notes,expected_date,created_by_user_id,created_by_name,"
                       "created_at,updated_at,received_at,version) "
                       "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,1)",
                       {id, po_number, *supplier_id, text_or(element, "supplier_name", "Supplier"), status, subtotal,
                        tax, total, text_or(element, "notes", ""), text_or(element, "expected_date", ""),
                        created_by_user_id, created_by, created_at, updated_at,
                        received_at ? db::Param(*received_at) : db::Param(nullptr)}));
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto& line = lines[n];
    auto line_no = static_cast<std::int64_t>(n + 1);
    TRY(db::conn_execute(connection,
                         "INSERT INTO purchase_order_lines(id,purchase_order_id,line_no,product_barcode,product_name,"
                         "quantity_ordered,quantity_received,unit_cost_cents,created_at) "
                         "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)",
                         {id + ":line:" + std::to_string(line_no), id, line_no, line.barcode, line.name,
                          line.quantity_ordered, line.quantity_received, line.unit_cost_cents, created_at}));
  }
  return true;
}

// An order is written whole or not at all: when one of its lines fails after
// the order row was written, the savepoint takes the order row back too.
Result<std::int64_t> import_elements(db::Connection& connection, const json::Array& elements) {
  std::int64_t imported = 0;
  for (std::size_t index = 0; index < elements.size(); ++index) {
    auto savepoint = TRY(db::Savepoint::begin(connection, "legacy_purchase_order"));
    auto done = import_order(connection, elements[index], index);
    if (done) {
      TRY(savepoint.release());
      if (*done) ++imported;
      continue;
    }
    TRY(savepoint.rollback());
    if (!history::is_record_failure(done.error())) return std::unexpected(done.error());
    TRY(quarantine_legacy_record(connection, static_cast<std::int64_t>(index), elements[index],
                                 "INVALID_LEGACY_RECORD", done.error().message));
  }
  return imported;
}

}  // namespace

Result<void> quarantine_legacy_record(db::Connection& connection, std::optional<std::int64_t> source_index,
                                      const json::Value& raw, std::string_view code, std::string_view message) {
  auto key = json::Value::object({{"index", source_index ? json::Value(*source_index) : json::Value()}, {"raw", raw}});
  auto id = "po-quarantine-" + po_request_hash(key).substr(0, 28);
  TRY(db::conn_execute(connection,
                       "INSERT OR IGNORE INTO purchase_order_migration_quarantine(id,migration_id,source_key,"
                       "source_index,raw_json,error_code,error_message,created_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
                       {id, kMigrationId, kSourceKey, source_index, json::json_value_to_text(raw), code, message,
                        pos::rfc3339_utc_now()}));
  return {};
}

Result<void> import_legacy_purchase_orders(db::Connection& connection) {
  auto gate = TRY(db::query_optional_row(
      connection, "SELECT status,imported_count FROM purchase_order_migration_state WHERE migration_id=?1",
      {kMigrationId}, [](const db::Row& row) -> Result<ImportGate> {
        return ImportGate{TRY(row.get_text(0)), TRY(row.get_int64(1))};
      }));
  if (gate && gate->status == "complete") return {};
  std::int64_t imported = gate ? gate->imported_count : 0;

  auto setting = TRY(db::query_optional_row(connection, "SELECT value FROM settings WHERE key=?1", {kSourceKey},
                                            db::read_optional_text));
  std::optional<std::string> source_hash;
  if (setting && *setting) {
    const auto& text = **setting;
    source_hash = pos::sha256_hex(text);
    auto parsed = json::parse_json_value_text(text);
    if (!parsed) {
      TRY(quarantine_legacy_record(connection, std::nullopt, json::Value::object({{"raw", json::Value(text)}}),
                                   "LEGACY_JSON_INVALID", parsed.error().message));
    } else if (!parsed->is_array()) {
      TRY(quarantine_legacy_record(connection, std::nullopt, *parsed, "LEGACY_DOCUMENT_NOT_ARRAY",
                                   "Purchase order setting must contain an array"));
    } else {
      imported += TRY(import_elements(connection, parsed->as_array()));
    }
  }

  auto open = TRY(db::query_row(connection,
                                "SELECT COUNT(*) FROM purchase_order_migration_quarantine "
                                "WHERE migration_id=?1 AND resolved_at IS NULL",
                                {kMigrationId}, db::read_int64));
  std::optional<std::string> last_error;
  if (open > 0) last_error = std::to_string(open) + " legacy purchase order record(s) require review";
  TRY(db::conn_execute(connection,
                       "INSERT INTO purchase_order_migration_state(migration_id,status,imported_count,"
                       "quarantined_count,source_hash,last_error,updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7) "
                       "ON CONFLICT(migration_id) DO UPDATE SET status=excluded.status,"
                       "imported_count=excluded.imported_count,quarantined_count=excluded.quarantined_count,"
                       "source_hash=excluded.source_hash,last_error=excluded.last_error,updated_at=excluded.updated_at",
                       {kMigrationId, open > 0 ? "needs_attention" : "complete", imported, open, source_hash,
                        last_error, pos::rfc3339_utc_now()}));
  return {};
}

}  // namespace pos::purchasing
