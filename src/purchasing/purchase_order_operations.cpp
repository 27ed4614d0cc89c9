#include "purchasing/purchase_order_operations.hpp"

#include <array>
#include <cstdio>
#include <set>

#include "accounts/audit_log_store.hpp"
#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "purchasing/po_ids.hpp"
#include "purchasing/purchase_order_schema.hpp"
#include "purchasing/purchase_order_store.hpp"

namespace pos::purchasing {

namespace {

constexpr std::string_view kKindCreate = "create";
constexpr std::string_view kKindTransition = "transition";

std::unexpected<Error> refuse(std::string_view code) { return std::unexpected(db::invalid_parameter_error(code)); }

bool is_blank(std::string_view text) { return db::trim_unicode(text).empty(); }

bool transition_allowed(std::string_view from, std::string_view to) {
  if (from == kPoDraft) return to == kPoSent || to == kPoCancelled;
  if (from == kPoSent || from == kPoPartial) return to == kPoCancelled;
  return false;
}

std::int64_t utc_year(std::chrono::system_clock::time_point now) {
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(now)};
  return static_cast<int>(day.year());
}

std::string format_po_number(std::int64_t year, std::int64_t n) {
  std::array<char, 64> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "PO-%04lld-%06lld", static_cast<long long>(year),
                static_cast<long long>(n));
  return buffer.data();
}

Result<std::int64_t> read_count_flag(const db::Row& row) { return row.get_int64(0); }

}  // namespace

Result<std::string> next_po_number(db::Connection& connection, std::chrono::system_clock::time_point now) {
  const auto year = utc_year(now);
  TRY(db::conn_execute(connection, "INSERT OR IGNORE INTO purchase_order_sequences(year,next_number) VALUES (?1,1)",
                       {year}));
  while (true) {
    const auto n = TRY(db::query_row(connection, "SELECT next_number FROM purchase_order_sequences WHERE year=?1",
                                     {year}, db::read_int64));
    TRY(db::conn_execute(connection, "UPDATE purchase_order_sequences SET next_number=next_number+1 WHERE year=?1",
                         {year}));
    auto number = format_po_number(year, n);
    const auto taken = TRY(db::query_row(connection, "SELECT COUNT(*) > 0 FROM purchase_orders WHERE po_number=?1",
                                         {number}, read_count_flag));
    if (!taken) return number;
  }
}

Result<std::optional<PurchaseOrderRecord>> find_purchase_order_operation(db::Connection& connection,
                                                                         std::string_view key,
                                                                         std::string_view kind,
                                                                         std::string_view request_hash) {
  struct Stored {
    std::string kind, hash, result;
  };
  const auto stored = TRY(db::query_optional_row(
      connection, "SELECT operation_kind,request_hash,result_json FROM purchase_order_operations WHERE idempotency_key=?1",
      {key}, [](const db::Row& row) -> Result<Stored> {
        return Stored{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2))};
      }));
  if (!stored) return std::optional<PurchaseOrderRecord>();
  if (stored->kind != kind || stored->hash != request_hash)
    return refuse("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");
  auto record = json::from_text<PurchaseOrderRecord>(stored->result);
  if (!record) return refuse("Stored idempotency result is invalid: " + record.error().message);
  return std::optional<PurchaseOrderRecord>(std::move(*record));
}

Result<void> record_purchase_order_operation(db::Connection& connection, std::string_view key,
                                             std::string_view kind, std::string_view request_hash,
                                             std::string_view result_json, std::chrono::system_clock::time_point now) {
  TRY(db::conn_execute(connection,
                       "INSERT INTO purchase_order_operations(idempotency_key,operation_kind,request_hash,result_json,"
                       "created_at) VALUES (?1,?2,?3,?4,?5)",
                       {key, kind, request_hash, result_json, rfc3339_utc(now)}));
  return {};
}

Result<PurchaseOrderRecord> create_purchase_order(db::Connection& connection, const CreatePurchaseOrderInput& input,
                                                  std::string_view idempotency_key, const PoActor& actor,
                                                  std::chrono::system_clock::time_point now) {
  const auto key = db::trim_unicode(idempotency_key);
  if (key.empty()) return refuse("IDEMPOTENCY_KEY_REQUIRED");
  // The request as the caller sent it, untrimmed, keys sorted.
  const auto request_hash = po_request_hash(json::to_value(input));
  if (auto replay = TRY(find_purchase_order_operation(connection, key, kKindCreate, request_hash)))
    return std::move(*replay);

  if (input.supplier_id < 1) return refuse("Supplier is required");
  const auto supplier_found = TRY(db::query_row(connection, "SELECT COUNT(*) > 0 FROM suppliers WHERE id=?1",
                                                {input.supplier_id}, read_count_flag));
  if (!supplier_found) return refuse("Supplier not found");
  if (input.items.empty()) return refuse("Purchase order requires at least one line");
  if (input.tax_amount_cents < 0) return refuse("Tax cannot be negative");

  const auto stamp = rfc3339_utc(now);
  const auto order_id = new_po_prefixed_id("po", now);
  const auto po_number = TRY(next_po_number(connection, now));

  std::set<std::string_view> barcodes;
  std::int64_t subtotal = 0;
  for (const auto& line : input.items) {
    if (line.quantity_ordered < 1 || line.unit_cost_cents < 0) return refuse("Invalid purchase order quantity or cost");
    const auto barcode = db::trim_unicode(line.product_barcode);
    if (barcode.empty()) return refuse("Product barcode is required");
    if (!barcodes.insert(barcode).second)
      return refuse("Duplicate product barcode in purchase order: " + std::string(barcode));
    const auto product_found = TRY(db::query_row(connection, "SELECT COUNT(*) > 0 FROM products WHERE barcode=?1",
                                                 {barcode}, read_count_flag));
    if (!product_found) return refuse("Product not found: " + line.product_barcode);
    std::int64_t line_total = 0;
    if (__builtin_mul_overflow(line.quantity_ordered, line.unit_cost_cents, &line_total))
      return refuse("Line total overflow");
    if (__builtin_add_overflow(subtotal, line_total, &subtotal)) return refuse("Order total overflow");
  }
  std::int64_t total = 0;
  if (__builtin_add_overflow(subtotal, input.tax_amount_cents, &total)) return refuse("Order total overflow");

  TRY(db::conn_execute(
      connection,
      "INSERT INTO purchase_orders (id, po_number, supplier_id, supplier_name, status, subtotal_cents, "
      "tax_amount_cents, total_amount_cents, notes, expected_date, created_by_user_id, created_by_name, created_at, "
      "updated_at, version) VALUES (?1, ?2, ?3, ?4, 'draft', ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?12, 1)",
      {order_id, po_number, input.supplier_id, db::trim_unicode(input.supplier_name), subtotal,
       input.tax_amount_cents, total, db::trim_unicode(input.notes), db::trim_unicode(input.expected_date), actor.id,
       actor.name, stamp}));
  std::int64_t line_no = 0;
  for (const auto& line : input.items) {
    ++line_no;
    TRY(db::conn_execute(connection,
                         "INSERT INTO purchase_order_lines (id, purchase_order_id, line_no, product_barcode, "
                         "product_name, quantity_ordered, quantity_received, unit_cost_cents, created_at) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8)",
                         {new_po_prefixed_id("po-line", now), order_id, line_no,
                          db::trim_unicode(line.product_barcode), db::trim_unicode(line.product_name),
                          line.quantity_ordered, line.unit_cost_cents, stamp}));
  }

  auto record = TRY(load_purchase_order(connection, order_id));
  const auto record_text = json::to_text(record);
  TRY(accounts::insert_audit_log_entry(connection,
                                       accounts::AuditRow{.action = "purchase_order.created",
                                                          .user = actor.name,
                                                          .details = "Created " + record.po_number,
                                                          .entity_type = "purchase_order",
                                                          .entity_id = record.id,
                                                          .new_value = record_text,
                                                          .severity = "info"},
                                       now));
  TRY(record_purchase_order_operation(connection, key, kKindCreate, request_hash, record_text, now));
  return record;
}

Result<PurchaseOrderRecord> transition_purchase_order(db::Connection& connection, std::string_view id,
                                                      std::int64_t expected_version, std::string_view status,
                                                      std::string_view idempotency_key, const PoActor& actor,
                                                      std::chrono::system_clock::time_point now) {
  if (is_blank(idempotency_key)) return refuse("IDEMPOTENCY_KEY_REQUIRED");
  // The acting user belongs to the request: the same key from another user
  // is another request.
  const auto request_hash = po_request_hash(json::Value::object({{"actor", json::Value(actor.id)},
                                                                  {"expected_version", json::Value(expected_version)},
                                                                  {"id", json::Value(std::string(id))},
                                                                  {"status", json::Value(std::string(status))}}));
  if (auto replay = TRY(find_purchase_order_operation(connection, idempotency_key, kKindTransition, request_hash)))
    return std::move(*replay);

  const auto old = TRY(load_purchase_order(connection, id));
  if (old.version != expected_version) return refuse("PURCHASE_ORDER_VERSION_CONFLICT");
  if (!transition_allowed(old.status, status)) return refuse("INVALID_PURCHASE_ORDER_TRANSITION");
  const auto changed = TRY(db::conn_execute(
      connection, "UPDATE purchase_orders SET status=?1,version=version+1,updated_at=?2 WHERE id=?3 AND version=?4",
      {status, rfc3339_utc(now), id, expected_version}));
  if (changed != 1) return refuse("PURCHASE_ORDER_VERSION_CONFLICT");

  auto record = TRY(load_purchase_order(connection, id));
  auto state = [](std::string_view s, std::int64_t v) {
    return json::to_text(
        json::Value::object({{"status", json::Value(std::string(s))}, {"version", json::Value(v)}}));
  };
  TRY(accounts::insert_audit_log_entry(
      connection,
      accounts::AuditRow{.action = "purchase_order.status_changed",
                         .user = actor.name,
                         .details = record.po_number + ": " + old.status + " \u2192 " + record.status,
                         .entity_type = "purchase_order",
                         .entity_id = record.id,
                         .old_value = state(old.status, old.version),
                         .new_value = state(record.status, record.version),
                         .severity = "info"},
      now));
  TRY(record_purchase_order_operation(connection, idempotency_key, kKindTransition, request_hash,
                                      json::to_text(record), now));
  return record;
}

Result<PurchaseOrderRecord> db_purchase_order_create(db::Database& db, const CreatePurchaseOrderInput& input,
                                                     std::string_view idempotency_key, const PoActor& actor,
                                                     std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  auto record = TRY(create_purchase_order(*guard, input, idempotency_key, actor, now));
  TRY(tx.commit());
  return record;
}

Result<PurchaseOrderRecord> db_purchase_order_transition(db::Database& db, std::string_view id,
                                                         std::int64_t expected_version, std::string_view status,
                                                         std::string_view idempotency_key, const PoActor& actor,
                                                         std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  auto record = TRY(transition_purchase_order(*guard, id, expected_version, status, idempotency_key, actor, now));
  TRY(tx.commit());
  return record;
}

Result<PurchaseOrderRecord> db_purchase_order_get(db::Database& db, std::string_view id) {
  auto guard = TRY(db.conn());
  return load_purchase_order(*guard, id);
}

}  // namespace pos::purchasing
