// PLACEHOLDER until the phone stages land: every step passes.
#include "checkout/phone_stages.hpp"

namespace pos::checkout {

Result<void> check_imei_gate(db::Connection&, const std::vector<SaleItem>&) { return {}; }
Result<void> check_registration_gate(db::Connection&, const SaleItem&) { return {}; }
Result<void> record_line_identifiers(db::Connection&, const SaleRequest&, const SaleItem&, std::int64_t, std::int64_t) {
  return {};
}
Result<void> close_phone_cycle(db::Connection&, const SaleRequest&, const SaleItem&, std::int64_t, std::int64_t) {
  return {};
}
Result<void> record_sold_electronics_and_lifecycle(db::Connection&, const SaleRequest&, std::int64_t) { return {}; }

}  // namespace pos::checkout
