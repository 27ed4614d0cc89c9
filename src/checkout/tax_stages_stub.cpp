// PLACEHOLDER until the tax stages land: the engine is off and a snapshot
// or tax amount is refused as the engine-off rule says.
#include "checkout/tax_stages.hpp"

namespace pos::checkout {

Result<bool> check_sale_tax(db::Connection&, const SaleRequest&, std::string_view) { return false; }
Result<void> check_snapshot_against_subtotal(const SaleRequest&, std::int64_t, std::int64_t) { return {}; }
Result<void> write_tax_snapshot(db::Connection&, const SaleTaxSnapshot&, std::int64_t) { return {}; }

}  // namespace pos::checkout
