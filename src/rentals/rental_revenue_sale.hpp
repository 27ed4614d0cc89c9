// Money taken for a rental, booked as one paid sale on the fixed revenue
// product, and on request on the open register shift.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::rentals {

struct RentalRevenue {
  std::int64_t rental_id = 0;
  std::string label;
  std::int64_t amount_cents = 0;
  std::string payment_method;
  bool count_in_shift = false;
};

// Answers the new sale's id. Refused while taxes are on: such revenue has to
// go through the checkout that works the taxes out.
Result<std::int64_t> db_create_rental_revenue_sale(db::Database& db, const RentalRevenue& revenue);

}  // namespace pos::rentals
