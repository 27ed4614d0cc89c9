#include "phone/registration_store.hpp"

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "phone/legacy_json.hpp"
#include "phone/registration_create.hpp"

namespace pos::phone {
namespace {

std::unexpected<db::DbError> duplicate(std::string_view code, std::int64_t holder) {
  return std::unexpected(db::invalid_parameter_error(std::string(code) + std::to_string(holder)));
}

// -1 stands for "no row to leave out": ids are positive.
std::int64_t except_id(std::optional<std::int64_t> except) { return except.value_or(-1); }

}  // namespace

std::unexpected<db::DbError> registration_not_found() {
  return db::sql_invalid_input_error("Phone registration not found");
}

Result<std::optional<std::int64_t>> find_imei_holder(db::Connection& connection, std::string_view imei,
                                                     std::optional<std::int64_t> except) {
  if (imei.empty()) return std::optional<std::int64_t>();
  // SQLite serves the OR from the two IMEI indexes and stops at the first row.
  return db::query_optional_row(connection,
                                "SELECT id FROM phone_registrations WHERE (imei = ?1 OR imei2 = ?1) AND id <> ?2 LIMIT 1",
                                {imei, except_id(except)}, db::read_int64);
}

Result<std::optional<std::int64_t>> find_serial_holder(db::Connection& connection, std::string_view serial,
                                                       std::optional<std::int64_t> except) {
  if (serial.empty()) return std::optional<std::int64_t>();
  return db::query_optional_row(
      connection,
      "SELECT id FROM phone_registrations WHERE serial_number = ?1 AND serial_number <> '' AND id <> ?2 LIMIT 1",
      {serial, except_id(except)}, db::read_int64);
}

Result<void> check_identifiers_free(db::Connection& connection, std::string_view imei, std::string_view imei2,
                                    std::string_view serial, std::optional<std::int64_t> except) {
  if (const auto holder = TRY(find_imei_holder(connection, imei, except))) return duplicate("DUPLICATE_IMEI:", *holder);
  if (!imei2.empty()) {
    if (imei2 == imei) return std::unexpected(db::invalid_parameter_error("DUPLICATE_IMEI_IN_INPUT"));
    if (const auto holder = TRY(find_imei_holder(connection, imei2, except)))
      return duplicate("DUPLICATE_IMEI:", *holder);
  }
  if (const auto holder = TRY(find_serial_holder(connection, serial, except)))
    return duplicate("DUPLICATE_SERIAL:", *holder);
  return {};
}

Result<void> db_phone_register_update(const db::Database& database, std::int64_t id,
                                      const PhoneRegistrationInput& in) {
  auto guard = TRY(database.conn());
  auto& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto stored_imei2 = TRY(db::query_optional_row(
      c, "SELECT COALESCE(imei2, '') FROM phone_registrations WHERE id = ?1", {id}, db::read_text));
  if (!stored_imei2) return registration_not_found();
  // The edit keeps the row's second IMEI, so only the first and the serial
  // number are checked against the other rows (and the IMEI against the
  // row's own second one).
  const std::string imei(db::trim_unicode(in.imei));
  const std::string serial(db::trim_unicode(in.serial_number));
  TRY(check_identifiers_free(c, imei, db::trim_unicode(*stored_imei2), serial, id));
  const auto d = derive_registration_columns(in);
  TRY(db::conn_execute(
      c,
      "UPDATE phone_registrations SET purchase_date = ?1, seller_name = ?2, seller_phone = ?3, seller_cin = ?4, "
      "brand = ?5, model = ?6, model_number = ?7, imei = ?8, serial_number = ?9, color = ?10, os_version = ?11, "
      "storage_total_gb = ?12, battery_health_percent = ?13, connection_type = ?14, source_device_id = ?15, "
      "purchase_price = ?16, purchase_price_cents = ?17, notes = ?18, raw_info_json = ?19, selling_price = ?20, "
      "warranty_months = ?21, condition = ?22 WHERE id = ?23",
      {in.purchase_date, in.seller_name, in.seller_phone, in.seller_cin, in.brand, in.model, in.model_number, imei,
       serial, in.color, in.os_version, in.storage_total_gb, in.battery_health_percent, in.connection_type,
       in.source_device_id, in.purchase_price, d.purchase_price_cents, in.notes, d.raw_info_json, in.selling_price,
       in.warranty_months, in.condition, id}));
  return tx.commit();
}

Result<void> db_phone_register_delete(const db::Database& database, std::int64_t id, std::string_view actor,
                                      std::optional<std::string> reason) {
  auto guard = TRY(database.conn());
  const auto changed = TRY(db::conn_execute(
      *guard, "UPDATE phone_registrations SET deleted_at = ?2, deleted_by = ?3, deleted_reason = ?4 WHERE id = ?1",
      {id, utc_now_rfc3339(), actor, reason.value_or("No reason provided")}));
  if (changed == 0) return registration_not_found();
  return {};
}

}  // namespace pos::phone
