// PLACEHOLDER until the stock stages land: every step passes.
#include "checkout/stock_stages.hpp"

namespace pos::checkout {

Result<void> check_stock_availability(db::Connection&, const std::vector<SaleItem>&) { return {}; }
Result<void> take_variant_stock(db::Connection&, const SaleItem&) { return {}; }
Result<bool> take_product_stock(db::Connection&, const SaleRequest&, const SaleItem&, std::int64_t, std::int64_t) {
  return true;
}
Result<void> consume_line_cost_layers(db::Connection&, const SaleItem&, std::int64_t) { return {}; }
Result<void> apply_batch_decrements(db::Connection&, const SaleRequest&) { return {}; }

}  // namespace pos::checkout
