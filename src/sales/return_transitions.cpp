#include "sales/return_transitions.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "electronics/electronics_sale.hpp"
#include "phone/handset_possession.hpp"

namespace pos::sales {
namespace {

// What one completion did, one row per change; `effect` names the kind:
//   completed             the marker every completion writes
//   product_stock         +quantity on the product `target_text`
//   variant_stock         +quantity on the variant `target_id`
//   sale_line_identity    sale line `target_id` lost its old_* identity
//   handset_returned      registration `target_id` went back to stock
//   electronics_returned  item `target_id` was marked returned from old_status
constexpr std::string_view kEffectsTable = R"sql(
CREATE TABLE IF NOT EXISTS return_completion_effects (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    return_id INTEGER NOT NULL,
    effect TEXT NOT NULL,
    target_id INTEGER,
    target_text TEXT,
    quantity INTEGER NOT NULL DEFAULT 0,
    old_imei TEXT,
    old_serial_number TEXT,
    old_registration_id INTEGER,
    old_condition TEXT,
    old_notes TEXT,
    old_status TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX IF NOT EXISTS idx_return_completion_effects_return ON return_completion_effects(return_id);
)sql";

struct StoredReturn {
  std::string status;
  std::string barcode;
  std::int64_t quantity = 0;
  std::optional<std::string> imei;
  std::optional<std::string> serial;
  std::optional<std::int64_t> sale_id;
};

struct Effect {
  std::string effect;
  std::optional<std::int64_t> target_id{};
  std::optional<std::string> target_text{};
  std::int64_t quantity = 0;
  std::optional<std::string> old_imei{};
  std::optional<std::string> old_serial_number{};
  std::optional<std::int64_t> old_registration_id{};
  std::optional<std::string> old_condition{};
  std::optional<std::string> old_notes{};
  std::optional<std::string> old_status{};
};

Result<StoredReturn> read_return(db::Connection& c, std::int64_t id) {
  return db::query_row(c,
                       "SELECT status, product_barcode, quantity, imei, serial_number, original_sale_id FROM returns "
                       "WHERE id=?1",
                       {id}, [](const db::Row& row) -> Result<StoredReturn> {
                         return StoredReturn{TRY(row.get_text(0)),          TRY(row.get_text(1)),
                                             TRY(row.get_int64(2)),         TRY(row.get_optional_text(3)),
                                             TRY(row.get_optional_text(4)), TRY(row.get_optional_int64(5))};
                       });
}

Result<void> record(db::Connection& c, std::int64_t return_id, const Effect& e) {
  TRY(db::conn_execute(c,
                       "INSERT INTO return_completion_effects (return_id, effect, target_id, target_text, quantity, "
                       "old_imei, old_serial_number, old_registration_id, old_condition, old_notes, old_status) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                       {return_id, e.effect, e.target_id, e.target_text, e.quantity, e.old_imei, e.old_serial_number,
                        e.old_registration_id, e.old_condition, e.old_notes, e.old_status}));
  return {};
}

std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view trimmed = db::trim_unicode(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

struct SaleLine {
  std::int64_t id = 0;
  std::optional<std::string> imei;
  std::optional<std::string> serial;
  std::optional<std::int64_t> registration_id;
};

constexpr std::string_view kIdentityCondition =
    "sale_id = ?1 AND barcode = ?2 AND ((?3 IS NOT NULL AND imei = ?3) OR (?4 IS NOT NULL AND serial_number = ?4))";

// The sold handset (or serialised item) goes back: its sale lines lose the
// identity, the handset returns to stock and is marked as returned.
Result<void> reverse_device_sale(db::Connection& c, std::int64_t return_id, const StoredReturn& r,
                                 std::chrono::system_clock::time_point now) {
  const auto imei = trimmed_or_none(r.imei);
  const auto serial = trimmed_or_none(r.serial);
  if (!r.sale_id || (!imei && !serial)) return {};

  const auto lines = TRY(db::query_rows(
      c, fmt::format("SELECT id, imei, serial_number, phone_registration_id FROM sale_items WHERE {} ORDER BY id",
                     kIdentityCondition),
      {*r.sale_id, r.barcode, imei, serial}, [](const db::Row& row) -> Result<SaleLine> {
        return SaleLine{TRY(row.get_int64(0)), TRY(row.get_optional_text(1)), TRY(row.get_optional_text(2)),
                        TRY(row.get_optional_int64(3))};
      }));
  std::vector<std::int64_t> registrations;
  for (const auto& line : lines) {
    if (line.registration_id && std::ranges::find(registrations, *line.registration_id) == registrations.end())
      registrations.push_back(*line.registration_id);
    TRY(record(c, return_id,
               Effect{.effect = "sale_line_identity",
                      .target_id = line.id,
                      .old_imei = line.imei,
                      .old_serial_number = line.serial,
                      .old_registration_id = line.registration_id}));
  }
  TRY(db::conn_execute(
      c,
      fmt::format("UPDATE sale_items SET imei = NULL, serial_number = NULL, phone_registration_id = NULL WHERE {}",
                  kIdentityCondition),
      {*r.sale_id, r.barcode, imei, serial}));

  for (const std::int64_t registration : registrations) {
    struct Handset {
      std::optional<std::string> condition;
      std::optional<std::string> notes;
    };
    const auto before = TRY(db::query_optional_row(
        c, "SELECT condition, notes FROM phone_registrations WHERE id = ?1", {registration},
        [](const db::Row& row) -> Result<Handset> {
          return Handset{TRY(row.get_optional_text(0)), TRY(row.get_optional_text(1))};
        }));
    TRY(db::conn_execute(c,
                         "UPDATE phone_registrations SET condition = COALESCE(NULLIF(condition,''),'used') || "
                         "'_returned', notes = COALESCE(notes,'') || ' [returned via return #' || ?1 || ']' WHERE id = "
                         "?2",
                         {return_id, registration}));
    TRY(phone::apply_phone_possession_event(c, registration, phone::PossessionEvent::Returned,
                                            fmt::format("Returned via return #{}", return_id)));
    TRY(record(c, return_id,
               Effect{.effect = "handset_returned",
                      .target_id = registration,
                      .old_condition = before ? before->condition : std::nullopt,
                      .old_notes = before ? before->notes : std::nullopt}));
    // The trail entry is a record of the change, not part of it.
    (void)accounts::insert_audit_log_entry(
        c,
        accounts::AuditRow{.action = "phone_lifecycle_reversed",
                           .user = "system",
                           .details = fmt::format(
                               R"({{"phone_registration_id":{},"return_id":{},"action":"sold_to_available"}})",
                               registration, return_id),
                           .entity_type = "phone_registration",
                           .entity_id = std::to_string(registration),
                           .severity = "info"},
        now);
  }
  return {};
}

Result<void> enter_completed(db::Connection& c, std::int64_t return_id, const StoredReturn& r,
                             std::chrono::system_clock::time_point now) {
  TRY(record(c, return_id, Effect{.effect = "completed"}));
  const auto handset = TRY(phone::find_handset_registration_by_barcode(c, r.barcode));
  const auto electronics = TRY(db::query_optional_row(
      c, "SELECT id FROM electronics_register WHERE deleted_at IS NULL AND product_barcode=?1 LIMIT 1", {r.barcode},
      db::read_int64));

  std::optional<std::int64_t> variant;
  if (r.sale_id)
    variant = TRY(db::query_optional_row(c,
                                         "SELECT variant_id FROM sale_items WHERE sale_id = ?1 AND barcode = ?2 AND "
                                         "variant_id IS NOT NULL LIMIT 1",
                                         {*r.sale_id, r.barcode}, db::read_int64));
  if (variant) {
    // A variant line took its units from the variant, so they go back there.
    if (TRY(db::conn_execute(c,
                             "UPDATE product_variants SET stock_quantity = COALESCE(stock_quantity, 0) + ?1 WHERE "
                             "id = ?2",
                             {r.quantity, *variant})) > 0)
      TRY(record(c, return_id, Effect{.effect = "variant_stock", .target_id = *variant, .quantity = r.quantity}));
  } else if (!handset && !electronics) {
    // A handset's stock follows its possession events, an electronics item's
    // is set by its return mark.
    if (TRY(db::conn_execute(c, "UPDATE products SET stock_quantity = stock_quantity + ?1 WHERE barcode=?2",
                             {r.quantity, r.barcode})) > 0)
      TRY(record(c, return_id, Effect{.effect = "product_stock", .target_text = r.barcode, .quantity = r.quantity}));
  }

  TRY(reverse_device_sale(c, return_id, r, now));

  const auto item =
      TRY(electronics::find_electronics_id_for_transition(c, r.barcode, view_of(r.serial), view_of(r.imei)));
  if (item) {
    const auto previous = TRY(db::query_row(c, "SELECT lifecycle_status FROM electronics_register WHERE id = ?1",
                                            {*item}, db::read_text));
    const auto marked = TRY(
        electronics::mark_electronics_returned(c, r.barcode, view_of(r.serial), view_of(r.imei), rfc3339_utc(now)));
    if (marked)
      TRY(record(c, return_id, Effect{.effect = "electronics_returned", .target_id = *marked, .old_status = previous}));
  }
  return {};
}

Result<Effect> read_effect(const db::Row& row) {
  return Effect{TRY(row.get_text(0)),          TRY(row.get_optional_int64(1)), TRY(row.get_optional_text(2)),
                TRY(row.get_int64(3)),         TRY(row.get_optional_text(4)), TRY(row.get_optional_text(5)),
                TRY(row.get_optional_int64(6)), TRY(row.get_optional_text(7)), TRY(row.get_optional_text(8)),
                TRY(row.get_optional_text(9))};
}

Result<void> undo_effect(db::Connection& c, const Effect& e, std::string_view note) {
  if (e.effect == "product_stock") {
    TRY(db::conn_execute(c, "UPDATE products SET stock_quantity = stock_quantity - ?1 WHERE barcode=?2",
                         {e.quantity, e.target_text}));
  } else if (e.effect == "variant_stock") {
    TRY(db::conn_execute(c,
                         "UPDATE product_variants SET stock_quantity = COALESCE(stock_quantity, 0) - ?1 WHERE id = ?2",
                         {e.quantity, e.target_id}));
  } else if (e.effect == "sale_line_identity") {
    TRY(db::conn_execute(c,
                         "UPDATE sale_items SET imei = ?1, serial_number = ?2, phone_registration_id = ?3 WHERE id = "
                         "?4 AND imei IS NULL AND serial_number IS NULL AND phone_registration_id IS NULL",
                         {e.old_imei, e.old_serial_number, e.old_registration_id, e.target_id}));
  } else if (e.effect == "handset_returned" && e.target_id) {
    TRY(phone::apply_phone_possession_event(c, *e.target_id, phone::PossessionEvent::Sold, note));
    TRY(db::conn_execute(c, "UPDATE phone_registrations SET condition = ?1, notes = ?2 WHERE id = ?3",
                         {e.old_condition, e.old_notes, e.target_id}));
  } else if (e.effect == "electronics_returned" && e.target_id && e.old_status) {
    TRY(electronics::reverse_electronics_returned(c, *e.target_id, *e.old_status));
  }
  return {};
}

// Takes back what the completion of `return_id` did. A return completed
// before completions were recorded has no rows; it is taken back the way it
// was put back then: a handset is sold again, other goods leave the shelf.
Result<void> leave_completed(db::Connection& c, std::int64_t return_id, const StoredReturn& r, std::string_view note) {
  const auto effects = TRY(db::query_rows(
      c,
      "SELECT effect, target_id, target_text, quantity, old_imei, old_serial_number, old_registration_id, "
      "old_condition, old_notes, old_status FROM return_completion_effects WHERE return_id = ?1 ORDER BY id DESC",
      {return_id}, read_effect));
  if (effects.empty()) {
    if (const auto handset = TRY(phone::find_handset_registration_by_barcode(c, r.barcode)))
      TRY(phone::apply_phone_possession_event(c, *handset, phone::PossessionEvent::Sold, note));
    else
      TRY(db::conn_execute(c, "UPDATE products SET stock_quantity = stock_quantity - ?1 WHERE barcode=?2",
                           {r.quantity, r.barcode}));
    return {};
  }
  for (const auto& effect : effects) TRY(undo_effect(c, effect, note));
  TRY(db::conn_execute(c, "DELETE FROM return_completion_effects WHERE return_id = ?1", {return_id}));
  return {};
}

bool is_completed(const StoredReturn& r) { return parse_return_status(r.status) == ReturnStatus::Completed; }

}  // namespace

Result<void> ensure_return_completion_effects_table(db::Connection& connection) {
  return db::conn_execute_batch(connection, kEffectsTable);
}

Result<void> db_update_return_status(db::Database& db, std::int64_t return_id, ReturnStatus status,
                                     std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto stored = TRY(read_return(c, return_id));
  const bool completed_now = is_completed(stored);
  const bool to_completed = status == ReturnStatus::Completed;
  if (to_completed && !completed_now) TRY(enter_completed(c, return_id, stored, now));
  if (!to_completed && completed_now)
    TRY(leave_completed(c, return_id, stored, fmt::format("Return #{} no longer completed", return_id)));
  const bool stamps_completion = to_completed || status == ReturnStatus::Rejected;
  TRY(db::conn_execute(c,
                       stamps_completion ? "UPDATE returns SET status=?1, updated_at=CURRENT_TIMESTAMP, "
                                           "completed_at=CURRENT_TIMESTAMP WHERE id=?2"
                                         : "UPDATE returns SET status=?1, updated_at=CURRENT_TIMESTAMP WHERE id=?2",
                       {stored_status_text(status), return_id}));
  return tx.commit();
}

Result<void> db_delete_return(db::Database& db, std::int64_t return_id) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto stored = TRY(read_return(c, return_id));
  if (is_completed(stored)) TRY(leave_completed(c, return_id, stored, fmt::format("Return #{} deleted", return_id)));
  TRY(db::conn_execute(c, "DELETE FROM return_completion_effects WHERE return_id = ?1", {return_id}));
  TRY(db::conn_execute(c, "DELETE FROM returns WHERE id=?1", {return_id}));
  return tx.commit();
}

}  // namespace pos::sales
