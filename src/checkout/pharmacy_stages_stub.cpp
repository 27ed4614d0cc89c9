// PLACEHOLDER until the pharmacy stages land: every step passes.
#include "checkout/pharmacy_stages.hpp"

namespace pos::checkout {

ProductClasses read_product_classes(db::Database&, const std::vector<SaleItem>&) { return {}; }
Result<void> check_pharmacist_gate(db::Database&, const SaleRequest&, const ProductClasses&) { return {}; }
Result<void> check_controlled_entries(db::Database&, const SaleRequest&, const ProductClasses&) { return {}; }
Result<void> write_controlled_substance_log(db::Connection&, const SaleRequest&, std::int64_t) { return {}; }
Result<void> apply_prescription_refills(db::Connection&, const SaleRequest&, std::int64_t) { return {}; }

}  // namespace pos::checkout
