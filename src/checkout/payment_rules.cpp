// The single-tender rule, split tenders and the sanity of a request's optional
// amounts. Pure: no database, so every rule is checked before anything moves.
#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <limits>

#include "checkout/cents.hpp"
#include "checkout/tender_stages.hpp"
#include "checkout/tender_text.hpp"
#include "db/row_reading.hpp"
#include "db/value_helpers.hpp"

namespace pos::checkout {
namespace {

constexpr std::array<std::string_view, 7> kSingleTenderMethods = {"cash",     "card",     "mobile",   "credit",
                                                                  "transfer", "exchange", "gift_card"};
// An exchange settles against returned goods as a whole, never as one tender
// among others.
constexpr std::array<std::string_view, 6> kSplitTenderMethods = {"cash",     "card",     "mobile",
                                                                 "credit",   "transfer", "gift_card"};

template <std::size_t N>
bool is_one_of(const std::array<std::string_view, N>& set, std::string_view method) {
  return std::ranges::find(set, method) != set.end();
}

bool is_non_negative_finite(double value) { return std::isfinite(value) && value >= 0.0; }

}  // namespace

Result<void> validate_optional_amount(std::optional<double> amount, std::string_view name) {
  if (!amount) return {};
  if (!std::isfinite(*amount)) return refuse(fmt::format("{} must be a finite amount", name));
  if (*amount < 0.0) return refuse(fmt::format("{} cannot be negative", name));
  return {};
}

Result<SettledPayment> validate_payment_and_change(const std::optional<std::string>& method,
                                                   std::optional<double> amount_received,
                                                   std::optional<double> change_given, std::int64_t remaining_cents) {
  auto normalized = normalize_payment_method(method.value_or("cash"));
  if (!is_one_of(kSingleTenderMethods, normalized))
    return refuse(fmt::format("Unsupported payment method '{}'", normalized));
  if (amount_received && !is_non_negative_finite(*amount_received))
    return refuse("amount_received must be a non-negative finite number");
  if (change_given && !is_non_negative_finite(*change_given))
    return refuse("change_given must be a non-negative finite number");

  SettledPayment settled;
  settled.method = std::move(normalized);
  if (settled.method == "cash") {
    const auto received = amount_received ? db::amount_to_cents(*amount_received) : remaining_cents;
    if (received < remaining_cents) return refuse("Cash payment has insufficient received amount");
    const auto change = received - remaining_cents;
    if (change_given) {
      const auto given = db::amount_to_cents(*change_given);
      if (given != change)
        return refuse(fmt::format("Cash change {} does not match received {} minus due {}", cents_text(given),
                                  cents_text(received), cents_text(remaining_cents)));
    }
    settled.amount_received_cents = received;
    settled.change_given_cents = change;
  } else {
    // Below half a cent a change rounds to nothing and is not change at all.
    if (change_given && db::amount_to_cents(*change_given) != 0)
      return refuse("Non-cash payments cannot include change");
    settled.amount_received_cents = remaining_cents;
    settled.change_given_cents = 0;
  }
  settled.amount_received = db::cents_to_amount(*settled.amount_received_cents);
  settled.change_given = db::cents_to_amount(settled.change_given_cents);
  return settled;
}

Result<std::vector<ValidatedSplit>> validate_split_payments(const std::vector<SplitPaymentAllocation>& splits,
                                                            std::int64_t remaining_cents) {
  std::vector<ValidatedSplit> validated;
  // No tenders listed: the single-tender rule settles the sale.
  if (splits.empty()) return validated;
  std::int64_t total = 0;
  for (const auto& split : splits) {
    auto method = normalize_payment_method(split.method);
    if (!is_one_of(kSplitTenderMethods, method))
      return refuse(fmt::format("Unsupported split payment method '{}'", split.method));
    if (!std::isfinite(split.amount) || split.amount <= 0.0) return refuse("Split payment amounts must be positive");
    ValidatedSplit tender{std::move(method), db::amount_to_cents(split.amount), 0, 0};
    if (tender.method == "cash") {
      const double handed = std::isnan(split.amount_received) || split.amount_received < 0.0 ? 0.0
                                                                                             : split.amount_received;
      tender.amount_received_cents = db::amount_to_cents(handed);
      if (tender.amount_received_cents < tender.amount_cents)
        return refuse("Cash split payment has insufficient received amount");
      tender.change_given_cents = tender.amount_received_cents - tender.amount_cents;
    } else {
      tender.amount_received_cents = tender.amount_cents;
    }
    total = saturating_add(total, tender.amount_cents);
    validated.push_back(std::move(tender));
  }
  if (total != remaining_cents)
    return refuse(fmt::format("Split payments total {} does not match sale total {}", cents_text(total),
                              cents_text(remaining_cents)));
  return validated;
}

}  // namespace pos::checkout
