#include "phone/handset_stock_count.hpp"

#include "db/db_error.hpp"
#include "db/value_helpers.hpp"
#include "phone/handset_guards.hpp"
#include "phone/handset_possession.hpp"

namespace pos::phone {

Result<void> reconcile_handset_stock_count(db::Connection& connection, std::string_view barcode,
                                           std::int32_t count, std::string_view reason) {
  TRY(guard_handset_quantity(connection, barcode, count));
  const auto handset = TRY(find_handset_by_barcode(connection, barcode));
  if (!handset) return {};
  if (count == 0)
    return apply_phone_possession_event(connection, handset->registration_id, PossessionEvent::WrittenOff, reason);
  switch (possession_state(*handset)) {
    case HandsetPossessionState::Held:
      return {};
    case HandsetPossessionState::WrittenOff:
      return apply_phone_possession_event(connection, handset->registration_id, PossessionEvent::ReaddedAfterDrift,
                                          reason);
    case HandsetPossessionState::Sold:
      break;
  }
  return db::sql_invalid_input_error_copy(handset_recorded_sold_refusal(db::trim_unicode(barcode)));
}

}  // namespace pos::phone
