#include "phone/handset_guards.hpp"

#include "db/db_error.hpp"
#include "db/value_helpers.hpp"
#include "phone/handset_possession.hpp"

namespace pos::phone {

std::string handset_quantity_refusal(std::string_view trimmed_barcode, std::int32_t count) {
  return "'" + std::string(trimmed_barcode) +
         "' is a registered handset: one IMEI identifies exactly one physical device, so its on-hand quantity can "
         "only be 0 or 1 (asked for " +
         std::to_string(count) + "). Register the other units as their own handsets in the phone register.";
}

std::string handset_still_held_refusal(std::string_view trimmed_barcode) {
  return "'" + std::string(trimmed_barcode) +
         "' is a registered handset the phone register still holds. Taking it off the shelf is a lifecycle event, "
         "not a count change: sell it in checkout, or write it off / flag it in the phone register so custody "
         "history and stock stay in agreement.";
}

std::string handset_recorded_sold_refusal(std::string_view trimmed_barcode) {
  return "'" + std::string(trimmed_barcode) +
         "' is a registered handset the phone register recorded as sold. Counting it back onto the shelf would "
         "detach it from that sale: record a return, or re-acquire it in the phone register, so the chain of "
         "custody explains why it is here again.";
}

Result<void> guard_handset_quantity(db::Connection& connection, std::string_view barcode, std::int32_t count) {
  if (count < 2) return {};
  if (!TRY(find_handset_registration_by_barcode(connection, barcode))) return {};
  return db::sql_invalid_input_error_copy(handset_quantity_refusal(db::trim_unicode(barcode), count));
}

Result<void> guard_handset_stock_removal(db::Connection& connection, std::string_view barcode, std::int32_t count) {
  if (count != 0) return {};
  const auto handset = TRY(find_handset_by_barcode(connection, barcode));
  if (!handset || possession_state(*handset) != HandsetPossessionState::Held) return {};
  return db::sql_invalid_input_error_copy(handset_still_held_refusal(db::trim_unicode(barcode)));
}

}  // namespace pos::phone
