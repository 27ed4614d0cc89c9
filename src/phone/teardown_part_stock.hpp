// Putting one salvaged line into stock, on the teardown's open transaction:
// the part's product takes the parts at a blended cost, with a cost history
// entry and a stock adjustment that names the teardown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "phone/teardown_records.hpp"

namespace pos::phone {

struct SalvageContext {
  std::int64_t teardown_number = 0;
  std::string_view donor_brand;
  std::string_view donor_model;
  std::string_view adjusted_by;
};

// Stocks `qty` parts of `line` into the product whose barcode is the line's
// barcode exactly as given; answers that product's id. A missing product is
// refused: parts are only stocked into products that already exist.
Result<std::int64_t> stock_salvaged_part(db::Connection& connection, const PhoneTeardownLineInput& line,
                                         std::string_view barcode, std::int64_t qty, const SalvageContext& context);

}  // namespace pos::phone
