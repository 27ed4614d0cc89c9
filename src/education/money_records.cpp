#include "education/money_records.hpp"

namespace pos::education {

std::int64_t sum_non_void_amounts(const std::vector<EducationStatementCharge>& charges) {
  std::int64_t sum = 0;
  for (const auto& charge : charges)
    if (charge.status != "void") sum += charge.amount_cents;
  return sum;
}

std::int64_t sum_posted_amounts(const std::vector<EducationStatementPayment>& payments) {
  std::int64_t sum = 0;
  for (const auto& payment : payments)
    if (payment.status == "posted") sum += payment.allocated_cents;
  return sum;
}

}  // namespace pos::education
