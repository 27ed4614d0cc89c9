#include "purchasing/goods_receipt_store.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "accounts/audit_log_store.hpp"
#include "base/time_text.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "history/business_events.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "phone/handset_guards.hpp"
#include "purchasing/po_ids.hpp"
#include "purchasing/purchase_order_schema.hpp"
#include "purchasing/purchase_order_store.hpp"

namespace pos::purchasing {
namespace {

// Refusals of the receipt travel as the database layer's parameter error.
std::unexpected<Error> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

// A trimmed text, or none when it is absent or blank.
std::optional<std::string> present_trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto trimmed = db::trim_unicode(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

json::Value optional_text_value(const std::optional<std::string>& text) {
  return text ? json::Value(*text) : json::Value();
}

struct OrderLine {
  std::string barcode;
  std::string name;
  std::int64_t ordered = 0;
  std::int64_t received = 0;
  std::int64_t unit_cost_cents = 0;
};

// One accepted line, kept for the event and the cost layers.
struct AcceptedLine {
  std::int64_t grn_line_id = 0;
  std::string po_line_id;
  OrderLine order_line;
  std::int64_t received_qty = 0;
  std::int64_t rejected_qty = 0;
  std::optional<std::string> batch_id;
  std::optional<std::string> expiry_date;
};

// Looks the key up: the stored text of a replay, none for a new key, or the
// refusal of a key used for something else.
Result<std::optional<std::string>> stored_result(db::Connection& connection, std::string_view key,
                                                 std::string_view request_hash) {
  struct Stored {
    std::string kind;
    std::string hash;
    std::string result;
  };
  auto stored = TRY(db::query_optional_row(
      connection,
      "SELECT operation_kind, request_hash, result_json FROM purchase_order_operations WHERE idempotency_key = ?1",
      {key}, [](const db::Row& row) -> Result<Stored> {
        return Stored{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2))};
      }));
  if (!stored) return std::optional<std::string>();
  if (stored->kind != "receive" || stored->hash != request_hash)
    return refuse("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");
  auto parsed = json::from_text<PurchaseOrderReceiptResult>(stored->result);
  if (!parsed) return refuse("Stored idempotency result is invalid: " + parsed.error().message);
  return std::optional<std::string>(std::move(stored->result));
}

Result<OrderLine> read_order_line(db::Connection& connection, std::string_view line_id, std::string_view order_id) {
  auto line = db::query_row(connection,
                            "SELECT product_barcode, product_name, quantity_ordered, quantity_received, "
                            "unit_cost_cents FROM purchase_order_lines WHERE id = ?1 AND purchase_order_id = ?2",
                            {line_id, order_id}, [](const db::Row& row) -> Result<OrderLine> {
                              return OrderLine{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_int64(2)),
                                               TRY(row.get_int64(3)), TRY(row.get_int64(4))};
                            });
  if (!line) return refuse("Purchase order line not found");
  return line;
}

std::int32_t saturate_to_i32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Books the units into the batch of that code, or opens it.
Result<void> book_batch(db::Connection& connection, const AcceptedLine& line, const PurchaseOrderRecord& order,
                        std::int64_t grn_number, const std::string& timestamp) {
  struct Batch {
    std::int64_t id;
    std::optional<std::string> expiry_date;
  };
  auto batch = TRY(db::query_optional_row(
      connection, "SELECT id, expiry_date FROM product_batches WHERE product_barcode = ?1 AND batch_id = ?2 LIMIT 1",
      {line.order_line.barcode, *line.batch_id}, [](const db::Row& row) -> Result<Batch> {
        return Batch{TRY(row.get_int64(0)), TRY(row.get_optional_text(1))};
      }));
  if (!batch) {
    TRY(db::conn_execute(connection,
                         "INSERT INTO product_batches (product_barcode, batch_id, expiry_date, quantity, "
                         "received_date, supplier_id, notes, created_at, updated_at) "
                         "VALUES (?1, ?2, ?3, ?4, DATE(?5), ?6, ?7, ?5, ?5)",
                         {line.order_line.barcode, *line.batch_id, *line.expiry_date, line.received_qty, timestamp,
                          order.supplier_id,
                          "GRN " + std::to_string(grn_number) + " / " + order.po_number}));
    return {};
  }
  if (batch->expiry_date != line.expiry_date) return refuse("Existing batch has a different expiry date");
  TRY(db::conn_execute(connection, "UPDATE product_batches SET quantity = quantity + ?1, updated_at = ?2 WHERE id = ?3",
                       {line.received_qty, timestamp, batch->id}));
  return {};
}

// Stock, cost, cost history, batch and the order line of one accepted line.
Result<void> take_into_stock(db::Connection& connection, const AcceptedLine& line, const PurchaseOrderRecord& order,
                             std::int64_t grn_number, const std::string& timestamp) {
  const auto& barcode = line.order_line.barcode;
  struct Stock {
    std::int64_t quantity;
    std::int64_t cost_cents;
  };
  auto stock = db::query_row(connection,
                             "SELECT stock_quantity, COALESCE(cost_price_cents, "
                             "CAST(ROUND(COALESCE(cost_price,0)*100) AS INTEGER)) FROM products WHERE barcode = ?1",
                             {barcode}, [](const db::Row& row) -> Result<Stock> {
                               return Stock{TRY(row.get_int64(0)), TRY(row.get_int64(1))};
                             });
  if (!stock) return refuse("Product not found: " + barcode);
  std::int64_t new_stock = 0;
  if (__builtin_add_overflow(stock->quantity, line.received_qty, &new_stock)) return refuse("Stock overflow");
  TRY(phone::guard_handset_quantity(connection, barcode, saturate_to_i32(new_stock)));
  const auto unit_cost = line.order_line.unit_cost_cents;
  const auto new_cost = TRY(weighted_receipt_cost(stock->quantity, stock->cost_cents, line.received_qty, unit_cost));
  const auto changed = TRY(db::conn_execute(
      connection,
      "UPDATE products SET stock_quantity = stock_quantity + ?1, "
      "stock_quantity_real = COALESCE(stock_quantity_real, CAST(stock_quantity AS REAL)) + ?1, "
      "cost_price = ?2, cost_price_cents = ?3 WHERE barcode = ?4",
      {line.received_qty, static_cast<double>(new_cost) / 100.0, new_cost, barcode}));
  if (changed != 1) return refuse("Product stock update failed");
  TRY(db::conn_execute(connection,
                       "INSERT INTO cost_price_history (product_barcode, old_cost, new_cost, changed_at, source) "
                       "VALUES (?1, ?2, ?3, ?4, 'purchase_receipt')",
                       {barcode, static_cast<double>(stock->cost_cents) / 100.0,
                        static_cast<double>(new_cost) / 100.0, timestamp}));
  if (line.batch_id && line.expiry_date) TRY(book_batch(connection, line, order, grn_number, timestamp));
  TRY(db::conn_execute(connection,
                       "UPDATE purchase_order_lines SET quantity_received = quantity_received + ?1 WHERE id = ?2",
                       {line.received_qty, line.po_line_id}));
  return {};
}

history::BusinessEvent receipt_event(const PurchaseOrderRecord& order, std::int64_t grn_id, std::int64_t grn_number,
                                     const std::vector<AcceptedLine>& accepted, const ReceiptActor& actor,
                                     const std::string& timestamp) {
  json::Array payload_lines;
  std::vector<history::RewindEventEntity> entities;
  for (const auto& line : accepted) {
    const auto unit_cost = line.order_line.unit_cost_cents;
    payload_lines.push_back(json::Value::object({{"grn_line_id", line.grn_line_id},
                                                 {"po_line_id", line.po_line_id},
                                                 {"barcode", line.order_line.barcode},
                                                 {"name", line.order_line.name},
                                                 {"received_qty", line.received_qty},
                                                 {"rejected_qty", line.rejected_qty},
                                                 {"unit_cost_cents", unit_cost},
                                                 {"batch_id", optional_text_value(line.batch_id)},
                                                 {"expiry_date", optional_text_value(line.expiry_date)}}));
    std::int64_t amount = 0;
    std::optional<std::int64_t> amount_cents;
    if (!__builtin_mul_overflow(line.received_qty, unit_cost, &amount)) amount_cents = amount;
    entities.push_back(history::RewindEventEntity{
        .role = "received_item",
        .entity_type = "product",
        .entity_id = line.order_line.barcode,
        .quantity = line.received_qty,
        .amount_cents = amount_cents,
        .metadata = json::Value::object({{"product_name", line.order_line.name}, {"unit_cost_cents", unit_cost}})});
  }
  return history::BusinessEvent{
      .event_type = "purchase.received",
      .source_table = "grn",
      .source_id = std::to_string(grn_id),
      .occurred_at = timestamp,
      .actor_user_id = actor.user_id,
      .actor_name = actor.name,
      .eligibility = "repairable",
      .summary = order.po_number + " received from " + order.supplier_name,
      .payload = json::Value::object({{"grn_id", grn_id},
                                      {"grn_number", grn_number},
                                      {"purchase_order_id", order.id},
                                      {"purchase_order_number", order.po_number},
                                      {"supplier_id", order.supplier_id},
                                      {"supplier_name", order.supplier_name},
                                      {"lines", json::Value(std::move(payload_lines))}}),
      .entities = std::move(entities)};
}

Result<void> open_cost_layers(db::Connection& connection, const std::vector<AcceptedLine>& accepted,
                              std::int64_t grn_id, const std::string& event_id, const std::string& timestamp,
                              std::chrono::system_clock::time_point now) {
  const auto grn_text = std::to_string(grn_id);
  for (const auto& line : accepted) {
    const auto layer_id = new_po_prefixed_id("cost-layer", now);
    TRY(db::conn_execute(connection,
                         "INSERT INTO inventory_cost_layers (id, product_barcode, source_kind, source_id, "
                         "source_line_id, source_event_id, acquired_at, unit_cost_cents, quantity_received, "
                         "quantity_remaining) VALUES (?1, ?2, 'grn', ?3, ?4, ?5, ?6, ?7, ?8, ?8)",
                         {layer_id, line.order_line.barcode, grn_text, std::to_string(line.grn_line_id), event_id,
                          timestamp, line.order_line.unit_cost_cents, line.received_qty}));
    TRY(db::conn_execute(connection,
                         "INSERT INTO inventory_layer_movements (id, layer_id, movement_type, quantity, "
                         "business_event_id, reference_type, reference_id, created_at) "
                         "VALUES (?1, ?2, 'receipt', ?3, ?4, 'grn', ?5, ?6)",
                         {new_po_prefixed_id("layer-movement", now), layer_id, line.received_qty, event_id, grn_text,
                          timestamp}));
  }
  return {};
}

}  // namespace

Result<std::int64_t> weighted_receipt_cost(std::int64_t old_stock, std::int64_t old_cost, std::int64_t received,
                                           std::int64_t unit_cost) {
  const std::int64_t counted = std::max<std::int64_t>(old_stock, 0);
  std::int64_t divisor = 0;
  if (__builtin_add_overflow(counted, received, &divisor)) return refuse("Cost overflow");
  if (divisor <= 0) return unit_cost;
  std::int64_t old_value = 0;
  std::int64_t new_value = 0;
  std::int64_t total = 0;
  if (__builtin_mul_overflow(counted, old_cost, &old_value) || __builtin_mul_overflow(received, unit_cost, &new_value) ||
      __builtin_add_overflow(old_value, new_value, &total) || __builtin_add_overflow(total, divisor / 2, &total))
    return refuse("Cost overflow");
  return total / divisor;
}

Result<std::string> receive_purchase_order(db::Connection& connection, const ReceivePurchaseOrderInput& input,
                                           std::string_view idempotency_key, const ReceiptActor& actor,
                                           std::chrono::system_clock::time_point now) {
  if (db::trim_unicode(idempotency_key).empty()) return refuse("IDEMPOTENCY_KEY_REQUIRED");
  const auto request_hash = po_request_hash(json::to_value(input));
  if (auto replay = TRY(stored_result(connection, idempotency_key, request_hash))) return std::move(*replay);

  const auto order = TRY(load_purchase_order(connection, input.purchase_order_id));
  if (order.version != input.expected_version) return refuse("PURCHASE_ORDER_VERSION_CONFLICT");
  if (order.status != "sent" && order.status != "partial") return refuse("PURCHASE_ORDER_NOT_RECEIVABLE");
  if (input.lines.empty()) return refuse("Receipt requires at least one line");

  const auto timestamp = rfc3339_utc(now);
  const auto grn_number =
      TRY(db::query_row(connection, "SELECT COALESCE(MAX(grn_number),0)+1 FROM grn", {}, db::read_int64));
  TRY(db::conn_execute(connection,
                       "INSERT INTO grn (grn_number, po_id, supplier_id, supplier_name, received_at, received_by, "
                       "notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       {grn_number, order.id, order.supplier_id, order.supplier_name, timestamp, actor.name,
                        db::trim_unicode(input.notes)}));
  const auto grn_id = db::last_insert_rowid(connection);

  std::vector<AcceptedLine> accepted;
  for (const auto& in : input.lines) {
    if (in.received_qty < 0 || in.rejected_qty < 0) return refuse("Receipt quantities cannot be negative");
    if (in.received_qty == 0 && in.rejected_qty == 0) continue;
    auto order_line = TRY(read_order_line(connection, in.line_id, order.id));
    // Both are at least 0, so the exact sum fits an unsigned 64-bit number.
    const auto asked = static_cast<std::uint64_t>(in.received_qty) + static_cast<std::uint64_t>(in.rejected_qty);
    const auto remaining = order_line.ordered - order_line.received;
    if (remaining < 0 || asked > static_cast<std::uint64_t>(remaining))
      return refuse("Receipt exceeds remaining ordered quantity");
    const auto reason = std::string(db::trim_unicode(in.reject_reason));
    if (in.rejected_qty > 0 && reason.empty()) return refuse("Rejected quantity requires a reason");
    auto batch_id = present_trimmed(in.batch_id);
    auto expiry_date = present_trimmed(in.expiry_date);
    if (batch_id.has_value() != expiry_date.has_value())
      return refuse("Batch ID and expiry date are required together");
    TRY(db::conn_execute(connection,
                         "INSERT INTO grn_lines (grn_id, product_barcode, product_name, ordered_qty, received_qty, "
                         "rejected_qty, reject_reason, unit_cost_cents, source_po_line_id) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                         {grn_id, order_line.barcode, order_line.name, order_line.ordered, in.received_qty,
                          in.rejected_qty, reason, order_line.unit_cost_cents, in.line_id}));
    AcceptedLine line{.grn_line_id = db::last_insert_rowid(connection),
                      .po_line_id = in.line_id,
                      .order_line = std::move(order_line),
                      .received_qty = in.received_qty,
                      .rejected_qty = in.rejected_qty,
                      .batch_id = std::move(batch_id),
                      .expiry_date = std::move(expiry_date)};
    if (line.received_qty == 0) continue;
    TRY(take_into_stock(connection, line, order, grn_number, timestamp));
    accepted.push_back(std::move(line));
  }
  if (accepted.empty()) return refuse("Receipt must accept at least one item");

  const auto complete = TRY(db::query_row(connection,
                                          "SELECT COUNT(*)=0 FROM purchase_order_lines WHERE purchase_order_id=?1 "
                                          "AND quantity_received < quantity_ordered",
                                          {order.id}, db::read_int64));
  const std::string new_status = complete != 0 ? "received" : "partial";
  const auto updated = TRY(db::conn_execute(
      connection,
      "UPDATE purchase_orders SET status = ?1, received_at = CASE WHEN ?1 = 'received' THEN ?2 ELSE received_at END, "
      "updated_at = ?2, version = version + 1 WHERE id = ?3 AND version = ?4",
      {new_status, timestamp, order.id, input.expected_version}));
  if (updated != 1) return refuse("PURCHASE_ORDER_VERSION_CONFLICT");

  const auto event_id = TRY(history::record_business_event(
      connection, receipt_event(order, grn_id, grn_number, accepted, actor, timestamp)));
  TRY(open_cost_layers(connection, accepted, grn_id, event_id, timestamp, now));

  const PurchaseOrderReceiptResult result{
      .purchase_order = TRY(load_purchase_order(connection, order.id)), .grn_id = grn_id, .rewind_event_id = event_id};
  const auto result_text = json::to_text(result);
  TRY(accounts::insert_audit_log_entry(
      connection,
      accounts::AuditRow{
          .action = "purchase_order.received",
          .user = actor.name,
          .details = "Recorded GRN " + std::to_string(grn_number) + " for " + order.po_number,
          .entity_type = "purchase_order",
          .entity_id = order.id,
          .old_value = json::json_value_to_text(
              json::Value::object({{"status", order.status}, {"version", order.version}})),
          .new_value = result_text,
          .severity = "info"},
      now));
  TRY(db::conn_execute(connection,
                       "INSERT INTO purchase_order_operations (idempotency_key, operation_kind, request_hash, "
                       "result_json, created_at) VALUES (?1, 'receive', ?2, ?3, ?4)",
                       {idempotency_key, request_hash, result_text, rfc3339_utc(now)}));
  return result_text;
}

Result<std::string> db_purchase_order_receive(db::Database& db, const ReceivePurchaseOrderInput& input,
                                              std::string_view idempotency_key, const ReceiptActor& actor,
                                              std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  auto result = TRY(receive_purchase_order(*guard, input, idempotency_key, actor, now));
  TRY(tx.commit());
  return result;
}

}  // namespace pos::purchasing
