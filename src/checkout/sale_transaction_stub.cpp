// PLACEHOLDER until the sale-creation transaction lands.
#include "checkout/sale_transaction.hpp"

namespace pos::checkout {

Result<std::int64_t> record_sale(db::Database&, const SaleRequest&) { return fail("record_sale is not built yet"); }
Result<std::int64_t> record_simple_sale(db::Database& db, std::string device_id, std::vector<SaleItem> lines,
                                        std::optional<std::int64_t> cashier_id) {
  SaleRequest request;
  request.device_id = std::move(device_id);
  request.items = std::move(lines);
  request.cashier_id = cashier_id;
  return record_sale(db, request);
}

}  // namespace pos::checkout
