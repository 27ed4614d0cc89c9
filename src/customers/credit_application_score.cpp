#include "customers/credit_application_score.hpp"

#include <algorithm>
#include <cmath>

#include "db/value_helpers.hpp"

namespace pos::customers {
namespace {

bool named(const std::optional<std::string>& text) { return text && !db::trim_unicode(*text).empty(); }

double non_negative(std::int64_t cents) { return cents < 0 ? 0.0 : static_cast<double>(cents); }

}  // namespace

std::int32_t score_credit_application(const CreditApplicationInput& input) {
  if (input.monthly_income_cents <= 0) return 0;
  const double income = static_cast<double>(input.monthly_income_cents);
  const double expenses = non_negative(input.monthly_expenses_cents);
  const double debts = non_negative(input.existing_debts_cents);
  const double requested = non_negative(input.requested_amount_cents);
  const double months = input.requested_term_months >= 2 ? static_cast<double>(input.requested_term_months) : 1.0;

  const double margin = std::max((income - expenses) / income * 30.0, -20.0);
  const double burden = std::min((requested / months + debts) / income * 130.0, 80.0);
  double score = margin + (100.0 - burden);
  if (named(input.guarantor_name)) score += 6.0;
  if (named(input.customer_id_number)) score += 4.0;
  // std::round goes half away from zero.
  return static_cast<std::int32_t>(std::round(std::clamp(score, 0.0, 100.0)));
}

}  // namespace pos::customers
