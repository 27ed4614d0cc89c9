// PLACEHOLDER until the tender stages land.
#include "checkout/tender_stages.hpp"

#include <cmath>

#include "db/value_helpers.hpp"

namespace pos::checkout {

Result<void> validate_optional_amount(std::optional<double>, std::string_view) { return {}; }
Result<std::int64_t> check_sale_line_amounts(db::Connection&, const std::vector<SaleItem>& lines) {
  std::int64_t total = 0;
  for (const auto& line : lines) total += db::amount_to_cents(line.subtotal);
  return total;
}
Result<std::vector<ValidatedSplit>> validate_split_payments(const std::vector<SplitPaymentAllocation>&, std::int64_t) {
  return std::vector<ValidatedSplit>{};
}
Result<SettledPayment> validate_payment_and_change(const std::optional<std::string>& method, std::optional<double>,
                                                   std::optional<double>, std::int64_t) {
  return SettledPayment{method.value_or("cash"), std::nullopt, std::nullopt, 0.0, 0};
}
Result<void> apply_stored_value_tenders(db::Connection&, const SaleRequest&, std::int64_t, std::string_view,
                                        std::int64_t, const std::vector<ValidatedSplit>&, std::int64_t, std::int64_t) {
  return {};
}
Result<void> replace_sale_payment_splits(db::Connection&, std::int64_t, const std::vector<ValidatedSplit>&) {
  return {};
}

}  // namespace pos::checkout
