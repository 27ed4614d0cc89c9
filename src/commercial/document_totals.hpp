// The arithmetic of document lines: each line's gross and net in cents and
// the document's totals by VAT rate. Validation and the save share it, so a
// line passes the discount check exactly when its stored net is not negative.
#pragma once

#include <cstdint>
#include <span>

#include "commercial/document_records.hpp"

namespace pos::commercial {

struct DocumentTotals {
  std::int64_t subtotal = 0;
  std::int64_t discount = 0;
  std::int64_t vat_0 = 0;
  std::int64_t vat_7 = 0;
  std::int64_t vat_10 = 0;
  std::int64_t vat_14 = 0;
  std::int64_t vat_20 = 0;
  std::int64_t total = 0;
};

struct LineAmounts {
  std::int64_t gross = 0;     // unit cents x quantity, halves away from zero
  std::int64_t discount = 0;  // the line's discount in cents, as rounded (may be negative)
  std::int64_t net = 0;       // gross less the discount counted from 0, never below 0
};

LineAmounts line_amounts(const CommercialDocumentLine& line);

// The VAT rates a line may carry.
bool is_known_vat_rate(std::int64_t rate);

DocumentTotals compute_document_totals(std::span<const CommercialDocumentLine> lines);

}  // namespace pos::commercial
