#include "phone/handset_possession.hpp"

#include <array>
#include <chrono>
#include <string>
#include <utility>

#include "accounts/audit_log_store.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::phone {
namespace {

constexpr std::array<std::pair<PossessionEvent, std::string_view>, 11> kEventNames{{
    {PossessionEvent::Created, "created"},
    {PossessionEvent::Listed, "listed"},
    {PossessionEvent::Sold, "sold"},
    {PossessionEvent::Returned, "returned"},
    {PossessionEvent::Reacquired, "reacquired"},
    {PossessionEvent::ReaddedAfterDrift, "readded_after_drift"},
    {PossessionEvent::WrittenOff, "written_off"},
    {PossessionEvent::Dismantled, "dismantled"},
    {PossessionEvent::TeardownReversed, "teardown_reversed"},
    {PossessionEvent::Flagged, "flagged"},
    {PossessionEvent::FlagCleared, "flag_cleared"},
}};

constexpr std::string_view kSnapshotSelect =
    "SELECT pr.id, pr.product_barcode, "
    "(SELECT c.status FROM phone_acquisition_cycles c WHERE c.phone_registration_id = pr.id "
    "ORDER BY c.cycle_number DESC LIMIT 1), "
    "COALESCE(pr.is_sold, 0), "
    "(SELECT p.stock_quantity FROM products p WHERE p.barcode = pr.product_barcode) "
    "FROM phone_registrations pr ";

Result<HandsetPossessionSnapshot> read_snapshot_row(const db::Row& row) {
  HandsetPossessionSnapshot s;
  s.registration_id = TRY(row.get_int64(0));
  s.product_barcode = TRY(row.get_optional_text(1));
  s.latest_cycle_status = TRY(row.get_optional_text(2));
  s.is_sold = TRY(row.get_int64(3));
  s.product_stock = TRY(row.get_optional_int32(4));
  return s;
}

bool opens_new_cycle(PossessionEvent e) { return e == PossessionEvent::Created || e == PossessionEvent::Reacquired; }
bool reopens_cycle(PossessionEvent e) {
  return e == PossessionEvent::Returned || e == PossessionEvent::ReaddedAfterDrift ||
         e == PossessionEvent::TeardownReversed;
}
bool writes_off(PossessionEvent e) { return e == PossessionEvent::WrittenOff || e == PossessionEvent::Dismantled; }

Result<void> insert_open_cycle(db::Connection& connection, std::int64_t registration_id, std::int64_t number,
                               const std::string& reason) {
  TRY(db::conn_execute(connection,
                       "INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, acquired_at, "
                       "acquire_reason, status) VALUES (?1, ?2, datetime('now'), ?3, 'in_stock')",
                       {registration_id, number, reason}));
  return {};
}

Result<void> set_sold_flag(db::Connection& connection, std::int64_t registration_id, bool sold) {
  TRY(db::conn_execute(connection,
                       sold ? "UPDATE phone_registrations SET is_sold = 1, sold_at = COALESCE(sold_at, datetime('now')) "
                              "WHERE id = ?1"
                            : "UPDATE phone_registrations SET is_sold = 0, sold_at = NULL WHERE id = ?1",
                       {registration_id}));
  return {};
}

// The handset's product (by the stored barcode, as the register wrote it)
// goes to `count`; a registration without a product, or a product row that
// is gone, is left alone.
Result<void> set_product_count(db::Connection& connection, const std::optional<std::optional<std::string>>& product,
                               int count) {
  if (!product || !*product || db::trim_unicode(**product).empty()) return {};
  TRY(db::conn_execute(connection, "UPDATE products SET stock_quantity = ?1, requires_serial = 1 WHERE barcode = ?2",
                       {count, **product}));
  return {};
}

// A write-off leaves no column for its reason, yet the missing unit has to be
// explained: the reason goes to the audit log in the same transaction.
Result<void> audit_write_off(db::Connection& connection, std::int64_t registration_id, PossessionEvent event,
                             const std::string& reason, std::string_view actor) {
  const std::string_view who = db::trim_unicode(actor);
  TRY(accounts::insert_audit_log_entry(
      connection,
      accounts::AuditRow{.action = "phone_register." + std::string(possession_event_name(event)),
                         .user = who.empty() ? std::string("system") : std::string(who),
                         .details = reason,
                         .entity_type = std::string("phone_registration"),
                         .entity_id = std::to_string(registration_id)},
      std::chrono::system_clock::now()));
  return {};
}

}  // namespace

std::string_view possession_event_name(PossessionEvent event) {
  for (const auto& [e, name] : kEventNames)
    if (e == event) return name;
  return {};
}

std::optional<PossessionEvent> possession_event_from_name(std::string_view name) {
  for (const auto& [e, known] : kEventNames)
    if (known == name) return e;
  return std::nullopt;
}

HandsetPossessionState possession_state(const HandsetPossessionSnapshot& s) {
  if (s.latest_cycle_status) {
    if (*s.latest_cycle_status == "in_stock") return HandsetPossessionState::Held;
    if (*s.latest_cycle_status == "written_off") return HandsetPossessionState::WrittenOff;
    return HandsetPossessionState::Sold;
  }
  return s.is_sold == 1 ? HandsetPossessionState::Sold : HandsetPossessionState::Held;
}

Result<std::optional<HandsetPossessionSnapshot>> read_handset_possession(db::Connection& connection,
                                                                          std::int64_t registration_id) {
  static const std::string sql = std::string(kSnapshotSelect) + "WHERE pr.id = ?1 AND pr.deleted_at IS NULL";
  return db::query_optional_row(connection, sql, {registration_id}, read_snapshot_row);
}

Result<std::optional<HandsetPossessionSnapshot>> find_handset_by_barcode(db::Connection& connection,
                                                                         std::string_view barcode) {
  const std::string_view trimmed = db::trim_unicode(barcode);
  if (trimmed.empty()) return std::optional<HandsetPossessionSnapshot>();
  static const std::string sql = std::string(kSnapshotSelect) +
                                 "WHERE pr.product_barcode = ?1 AND pr.deleted_at IS NULL ORDER BY pr.id DESC LIMIT 1";
  return db::query_optional_row(connection, sql, {trimmed}, read_snapshot_row);
}

Result<std::optional<std::int64_t>> find_handset_registration_by_barcode(db::Connection& connection,
                                                                         std::string_view barcode) {
  // Every stock write of the catalogue asks this; it reads the index alone.
  const std::string_view trimmed = db::trim_unicode(barcode);
  if (trimmed.empty()) return std::optional<std::int64_t>();
  return db::query_optional_row(connection,
                                "SELECT id FROM phone_registrations WHERE product_barcode = ?1 AND deleted_at IS NULL "
                                "ORDER BY id DESC LIMIT 1",
                                {trimmed}, db::read_int64);
}

Result<std::int64_t> count_acquisition_cycles(db::Connection& connection, std::int64_t registration_id) {
  return db::query_row(connection, "SELECT COUNT(*) FROM phone_acquisition_cycles WHERE phone_registration_id = ?1",
                       {registration_id}, db::read_int64);
}

Result<std::int64_t> next_acquisition_cycle_number(db::Connection& connection, std::int64_t registration_id) {
  return db::query_row(connection,
                       "SELECT COALESCE(MAX(cycle_number), 0) + 1 FROM phone_acquisition_cycles "
                       "WHERE phone_registration_id = ?1",
                       {registration_id}, db::read_int64);
}

Result<void> apply_phone_possession_event(db::Connection& connection, std::int64_t registration_id,
                                          PossessionEvent event, std::optional<std::string_view> reason,
                                          std::string_view actor) {
  if (event == PossessionEvent::Listed || event == PossessionEvent::Flagged || event == PossessionEvent::FlagCleared)
    return {};
  const auto product = TRY(db::query_optional_row(connection,
                                                  "SELECT product_barcode FROM phone_registrations WHERE id = ?1",
                                                  {registration_id}, db::read_optional_text));
  const std::string_view given = reason ? db::trim_unicode(*reason) : std::string_view();
  const std::string why(given.empty() ? possession_event_name(event) : given);

  if (opens_new_cycle(event)) {
    const auto number = TRY(next_acquisition_cycle_number(connection, registration_id));
    TRY(insert_open_cycle(connection, registration_id, number, why));
  } else if (reopens_cycle(event)) {
    const auto reopened = TRY(db::conn_execute(
        connection,
        "UPDATE phone_acquisition_cycles SET status = 'in_stock', sold_at = NULL, sold_sale_item_id = NULL, "
        "sale_price_cents = NULL WHERE id = (SELECT id FROM phone_acquisition_cycles WHERE phone_registration_id = ?1 "
        "ORDER BY cycle_number DESC LIMIT 1) AND status <> 'in_stock'",
        {registration_id}));
    if (reopened == 0 && TRY(count_acquisition_cycles(connection, registration_id)) == 0)
      TRY(insert_open_cycle(connection, registration_id, 1, why));
  } else {
    const bool sold = event == PossessionEvent::Sold;
    const auto closed = TRY(db::conn_execute(connection,
                                             "UPDATE phone_acquisition_cycles SET status = ?2, sold_at = "
                                             "COALESCE(sold_at, datetime('now')) WHERE phone_registration_id = ?1 AND "
                                             "status = 'in_stock'",
                                             {registration_id, std::string(sold ? "sold" : "written_off")}));
    if (writes_off(event) && closed == 0) {
      // Nothing open to close. A handset with history keeps what its latest
      // cycle says (sold stays sold); one without any cycle gets cycle 1
      // closed as written off, so that its cycles, flag and count agree. An
      // id without a registration changes nothing.
      if (!product || TRY(count_acquisition_cycles(connection, registration_id)) > 0) {
        TRY(set_product_count(connection, product, 0));
        return {};
      }
      TRY(db::conn_execute(connection,
                           "INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, acquired_at, "
                           "acquire_reason, sold_at, status) VALUES (?1, 1, datetime('now'), ?2, datetime('now'), "
                           "'written_off')",
                           {registration_id, why}));
    }
    if (writes_off(event)) TRY(audit_write_off(connection, registration_id, event, why, actor));
  }
  TRY(set_sold_flag(connection, registration_id, event == PossessionEvent::Sold));
  return set_product_count(connection, product, opens_new_cycle(event) || reopens_cycle(event) ? 1 : 0);
}

Result<bool> reconcile_registration_possession(db::Connection& connection, std::int64_t registration_id) {
  const auto snapshot = TRY(read_handset_possession(connection, registration_id));
  if (!snapshot) return false;
  const auto state = possession_state(*snapshot);
  const std::int64_t sold = state == HandsetPossessionState::Sold ? 1 : 0;
  const std::int32_t quantity = state == HandsetPossessionState::Held ? 1 : 0;
  if (snapshot->is_sold == sold && (!snapshot->product_stock || *snapshot->product_stock == quantity)) return false;
  TRY(set_sold_flag(connection, registration_id, sold == 1));
  if (snapshot->product_barcode && !db::trim_unicode(*snapshot->product_barcode).empty())
    TRY(db::conn_execute(connection, "UPDATE products SET stock_quantity = ?1 WHERE barcode = ?2",
                         {quantity, *snapshot->product_barcode}));
  return true;
}

}  // namespace pos::phone
