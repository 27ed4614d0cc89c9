#include "commercial/document_totals.hpp"

#include <algorithm>

#include "base/saturating.hpp"
#include "db/value_helpers.hpp"

namespace pos::commercial {
namespace {

// `value / divisor` with halves away from zero (add or take half, then truncate).
std::int64_t divide_half_away(std::int64_t value, std::int64_t divisor) {
  const auto half = divisor / 2;
  return (value >= 0 ? saturating_add(value, half) : saturating_sub(value, half)) / divisor;
}

}  // namespace

bool is_known_vat_rate(std::int64_t rate) {
  return rate == 0 || rate == 7 || rate == 10 || rate == 14 || rate == 20;
}

LineAmounts line_amounts(const CommercialDocumentLine& line) {
  const auto thousandths = db::round_half_away_saturating(line.quantity * 1000.0);
  const auto unit_cents = std::max<std::int64_t>(0, db::amount_to_cents(line.unit_price));
  LineAmounts out;
  out.gross = divide_half_away(saturating_mul(unit_cents, thousandths), 1000);
  out.discount = db::amount_to_cents(line.discount_amount);
  const auto counted = std::max<std::int64_t>(0, out.discount);
  out.net = std::max<std::int64_t>(0, saturating_sub(out.gross, counted));
  return out;
}

DocumentTotals compute_document_totals(std::span<const CommercialDocumentLine> lines) {
  DocumentTotals totals;
  for (const auto& line : lines) {
    const auto amounts = line_amounts(line);
    const auto vat = divide_half_away(saturating_mul(amounts.net, line.vat_rate), 100);
    switch (line.vat_rate) {
      case 0: totals.vat_0 = saturating_add(totals.vat_0, vat); break;
      case 7: totals.vat_7 = saturating_add(totals.vat_7, vat); break;
      case 10: totals.vat_10 = saturating_add(totals.vat_10, vat); break;
      case 14: totals.vat_14 = saturating_add(totals.vat_14, vat); break;
      case 20: totals.vat_20 = saturating_add(totals.vat_20, vat); break;
      default: break;  // an unknown rate charges nothing; validation refuses it first
    }
    totals.subtotal = saturating_add(totals.subtotal, amounts.net);
    totals.discount = saturating_add(totals.discount, std::max<std::int64_t>(0, amounts.discount));
  }
  totals.total = totals.subtotal;
  for (auto vat : {totals.vat_0, totals.vat_7, totals.vat_10, totals.vat_14, totals.vat_20})
    totals.total = saturating_add(totals.total, vat);
  return totals;
}

}  // namespace pos::commercial
