#include "phone/registration_lifecycle.hpp"

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "phone/handset_possession.hpp"
#include "phone/registration_store.hpp"

namespace pos::phone {
namespace {

std::optional<std::string> trimmed_non_blank(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto t = db::trim_unicode(*text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

struct ReacquireSubject {
  std::string device_status;
  std::optional<std::string> status_reason;
  std::optional<std::string> deleted_at;
  std::optional<std::string> product_barcode;
};

Result<ReacquireSubject> read_reacquire_subject(const db::Row& row) {
  return ReacquireSubject{TRY(row.get_text(0)), TRY(row.get_optional_text(1)), TRY(row.get_optional_text(2)),
                          TRY(row.get_optional_text(3))};
}

bool refused_status(std::string_view status) { return status == "lost" || status == "stolen" || status == "blocked"; }

}  // namespace

Result<void> apply_phone_registration_transition(const db::Database& database, std::int64_t id,
                                                 std::string_view transition, std::optional<std::string> reason,
                                                 std::string_view actor) {
  const auto event = possession_event_from_name(transition);
  if (!event)
    return db::sql_invalid_input_error_owned(
        "'" + std::string(transition) +
        "' is not a phone lifecycle transition. Allowed: created, listed, sold, returned, reacquired, "
        "readded_after_drift, written_off, dismantled, teardown_reversed, flagged, flag_cleared.");
  auto guard = TRY(database.conn());
  auto& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  if (!TRY(db::query_optional_row(c, "SELECT id FROM phone_registrations WHERE id = ?1 AND deleted_at IS NULL", {id},
                                  db::read_int64)))
    return registration_not_found();
  std::optional<std::string_view> why;
  if (reason) why = *reason;
  TRY(apply_phone_possession_event(c, id, *event, why, actor));
  return tx.commit();
}

Result<void> db_phone_register_write_off(const db::Database& database, std::int64_t id,
                                         std::optional<std::string> reason, std::string_view actor) {
  const auto why = trimmed_non_blank(reason);
  if (!why)
    return db::sql_invalid_input_error(
        "Writing off a handset needs a reason so the missing unit is explained in the history");
  return apply_phone_registration_transition(database, id, "written_off", why, actor);
}

Result<std::int64_t> db_phone_register_reacquire(const db::Database& database, std::int64_t id,
                                                 const Reacquisition& r, std::string_view actor) {
  auto guard = TRY(database.conn());
  auto& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto subject = TRY(db::query_optional_row(
      c,
      "SELECT COALESCE(device_status, 'clear'), status_reason, deleted_at, product_barcode FROM phone_registrations "
      "WHERE id = ?1",
      {id}, read_reacquire_subject));
  if (!subject) return registration_not_found();
  if (subject->deleted_at)
    return db::sql_invalid_input_error("This registration was deleted. Restore it before re-acquiring.");
  if (refused_status(subject->device_status)) {
    const auto stored = trimmed_non_blank(subject->status_reason);
    return db::sql_invalid_input_error_owned("Cannot re-acquire a device marked " + subject->device_status +
                                             (stored ? ": " + *subject->status_reason : std::string()) +
                                             ". Clear the status first if this was a mistake.");
  }
  if (TRY(db::query_optional_row(
          c, "SELECT id FROM phone_acquisition_cycles WHERE phone_registration_id = ?1 AND status = 'in_stock' LIMIT 1",
          {id}, db::read_int64)))
    return db::sql_invalid_input_error("This device is already in stock \u2014 no re-acquisition needed.");
  const auto number = TRY(next_acquisition_cycle_number(c, id));
  std::optional<std::int64_t> cents;
  if (r.purchase_price) cents = db::amount_to_cents(*r.purchase_price);
  const auto trim_or_empty = [](const std::optional<std::string>& t) {
    return t ? std::string(db::trim_unicode(*t)) : std::string();
  };
  TRY(db::conn_execute(c,
                       "INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, acquired_at, "
                       "purchase_price_cents, seller_name, seller_phone, seller_cin, acquired_by, acquire_reason, "
                       "status) VALUES (?1, ?2, datetime('now'), ?3, ?4, ?5, ?6, ?7, ?8, 'in_stock')",
                       {id, number, cents, trim_or_empty(r.seller_name), trim_or_empty(r.seller_phone),
                        trim_or_empty(r.seller_cin), actor, trimmed_non_blank(r.reason)}));
  const auto cycle = db::last_insert_rowid(c);
  TRY(db::conn_execute(c,
                       "UPDATE phone_registrations SET is_sold = 0, sold_at = NULL, purchase_price = COALESCE(?2, "
                       "purchase_price), purchase_price_cents = COALESCE(?3, purchase_price_cents) WHERE id = ?1",
                       {id, r.purchase_price, cents}));
  if (!subject->product_barcode || db::trim_unicode(*subject->product_barcode).empty())
    return db::sql_invalid_input_error(
        "This phone is not linked to a product and cannot be re-acquired into inventory.");
  const auto restocked = TRY(db::conn_execute(
      c, "UPDATE products SET stock_quantity = 1, requires_serial = 1 WHERE barcode = ?1", {*subject->product_barcode}));
  if (restocked != 1)
    return db::sql_invalid_input_error_owned("The product linked to this phone (" + *subject->product_barcode +
                                             ") was not found. Restore the product before re-acquiring.");
  TRY(tx.commit());
  return cycle;
}

Result<std::int64_t> db_phone_register_reconcile_possession(const db::Database& database,
                                                            std::optional<std::int64_t> id) {
  auto guard = TRY(database.conn());
  auto& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  std::int64_t repaired = 0;
  if (id) {
    repaired = TRY(reconcile_registration_possession(c, *id)) ? 1 : 0;
  } else {
    repaired += TRY(db::conn_execute_no_params(
        c,
        "UPDATE products SET stock_quantity = CASE WHEN EXISTS (SELECT 1 FROM phone_registrations pr JOIN "
        "phone_acquisition_cycles c ON c.phone_registration_id = pr.id WHERE pr.product_barcode = products.barcode "
        "AND pr.deleted_at IS NULL AND c.status = 'in_stock') THEN 1 ELSE 0 END "
        "WHERE barcode IN (SELECT product_barcode FROM phone_registrations WHERE deleted_at IS NULL AND "
        "product_barcode IS NOT NULL) AND stock_quantity IS NOT (CASE WHEN EXISTS (SELECT 1 FROM phone_registrations "
        "pr JOIN phone_acquisition_cycles c ON c.phone_registration_id = pr.id WHERE pr.product_barcode = "
        "products.barcode AND pr.deleted_at IS NULL AND c.status = 'in_stock') THEN 1 ELSE 0 END)"));
    repaired += TRY(db::conn_execute_no_params(
        c,
        "UPDATE phone_registrations SET is_sold = 0, sold_at = NULL WHERE deleted_at IS NULL AND (is_sold = 1 OR "
        "sold_at IS NOT NULL) AND EXISTS (SELECT 1 FROM phone_acquisition_cycles c WHERE c.phone_registration_id = "
        "phone_registrations.id AND c.status = 'in_stock')"));
  }
  TRY(tx.commit());
  return repaired;
}

}  // namespace pos::phone
