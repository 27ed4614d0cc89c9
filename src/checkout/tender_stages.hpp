// Money checks and tenders of a sale: amount sanity, the line amounts and
// subtotal, split tenders, the single-tender rule, stored-value tenders
// (gift cards, store credit) and the split rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_request.hpp"
#include "db/connection.hpp"

namespace pos::checkout {

// An absent amount passes; `name` names the amount in the refusal.
Result<void> validate_optional_amount(std::optional<double> amount, std::string_view name);
// Every line checked; answers the subtotal in cents with bottle deposits.
Result<std::int64_t> check_sale_line_amounts(db::Connection& connection, const std::vector<SaleItem>& lines);
Result<std::vector<ValidatedSplit>> validate_split_payments(const std::vector<SplitPaymentAllocation>& splits,
                                                            std::int64_t remaining_cents);
Result<SettledPayment> validate_payment_and_change(const std::optional<std::string>& method,
                                                   std::optional<double> amount_received,
                                                   std::optional<double> change_given, std::int64_t remaining_cents);
Result<void> apply_stored_value_tenders(db::Connection& connection, const SaleRequest& request, std::int64_t sale_id,
                                        std::string_view payment_method, std::int64_t amount_due_cents,
                                        const std::vector<ValidatedSplit>& splits, std::int64_t gift_cents,
                                        std::int64_t trade_cents);
Result<void> replace_sale_payment_splits(db::Connection& connection, std::int64_t sale_id,
                                         const std::vector<ValidatedSplit>& splits);

}  // namespace pos::checkout
