#include "phone/handset_guards.hpp"

#include <optional>
#include <string>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::phone {
namespace {

// The newest live registration that names the barcode (trimmed); none for a
// blank barcode.
Result<std::optional<std::int64_t>> live_registration(db::Connection& connection, std::string_view trimmed) {
  if (trimmed.empty()) return std::optional<std::int64_t>();
  return db::query_optional_row(connection,
                                "SELECT id FROM phone_registrations "
                                "WHERE product_barcode = ?1 AND deleted_at IS NULL "
                                "ORDER BY id DESC LIMIT 1",
                                {std::string(trimmed)}, db::read_int64);
}

Result<bool> register_still_holds(db::Connection& connection, std::int64_t registration_id) {
  auto status = TRY(db::query_optional_row(connection,
                                           "SELECT status FROM phone_acquisition_cycles WHERE phone_registration_id = ?1 "
                                           "ORDER BY cycle_number DESC LIMIT 1",
                                           {registration_id}, db::read_text));
  if (status) return *status == "in_stock";
  auto sold = TRY(db::query_row(connection, "SELECT is_sold FROM phone_registrations WHERE id = ?1",
                                {registration_id}, db::read_optional_int64));
  return sold != std::optional<std::int64_t>(1);
}

}  // namespace

Result<void> guard_handset_quantity(db::Connection& connection, std::string_view barcode, std::int32_t count) {
  if (count <= 1) return {};
  const std::string_view trimmed = db::trim_unicode(barcode);
  if (!TRY(live_registration(connection, trimmed))) return {};
  return db::sql_invalid_input_error_copy(
      "'" + std::string(trimmed) +
      "' is a registered handset: one IMEI identifies exactly one physical device, so its on-hand quantity can only "
      "be 0 or 1 (asked for " +
      std::to_string(count) + "). Register the other units as their own handsets in the phone register.");
}

Result<void> guard_handset_zero_stock(db::Connection& connection, std::string_view barcode, std::int32_t count) {
  if (count != 0) return {};
  const std::string_view trimmed = db::trim_unicode(barcode);
  auto registration = TRY(live_registration(connection, trimmed));
  if (!registration || !TRY(register_still_holds(connection, *registration))) return {};
  return db::sql_invalid_input_error_copy(
      "'" + std::string(trimmed) +
      "' is a registered handset the phone register still holds. Taking it off the shelf is a lifecycle event, not a "
      "count change: sell it in checkout, or write it off / flag it in the phone register so custody history and "
      "stock stay in agreement.");
}

}  // namespace pos::phone
