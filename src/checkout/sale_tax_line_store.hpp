// The tax facts of each line of a sale being recorded: the product's barcode,
// category and named tax rule, read inside the sale's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_item.hpp"
#include "db/connection.hpp"

namespace pos::checkout {

struct SaleTaxLine {
  std::optional<std::int64_t> tax_rate_id;  // none: no rule named, or no product found
  std::string barcode;                      // the product's, else the line's own
  std::string category;                     // empty when no product was found
  std::int32_t quantity = 0;
  std::int64_t unit_price_cents = 0;
};

// One per line, in order. The product with the line's id wins over one with
// its barcode; a line with neither is kept with its own barcode.
Result<std::vector<SaleTaxLine>> lookup_sale_tax_lines(db::Connection& connection,
                                                       const std::vector<SaleItem>& lines);

}  // namespace pos::checkout
