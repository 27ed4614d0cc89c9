// The risk score an application gets when it is entered: 0 to 100, higher is
// safer. It decides nothing by itself; a person decides later.
#pragma once

#include <cstdint>

#include "customers/credit_application_records.hpp"

namespace pos::customers {

// What is left of the income after expenses earns up to 30 points (down to
// -20 when expenses exceed it); the monthly burden, the requested amount
// spread over the term plus the debts already serviced, costs up to 80 of
// 100; a named guarantor adds 6 and an identity document number 4. No
// positive income scores 0.
std::int32_t score_credit_application(const CreditApplicationInput& input);

}  // namespace pos::customers
