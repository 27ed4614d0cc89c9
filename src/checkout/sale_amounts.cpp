#include "checkout/sale_amounts.hpp"
#include "checkout/cents.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "db/value_helpers.hpp"

namespace pos::checkout {
namespace {

std::int64_t line_share(std::int64_t percent, std::int64_t subtotal_cents) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(percent, subtotal_cents, &product))
    return (percent < 0) != (subtotal_cents < 0) ? std::numeric_limits<std::int64_t>::min()
                                                 : std::numeric_limits<std::int64_t>::max();
  return product / 100;
}

}  // namespace

std::int64_t insurer_coverage_cents(const std::vector<SaleItem>& lines, std::int64_t total_cents) {
  std::int64_t sum = 0;
  for (const auto& line : lines)
    sum = saturating_add(sum, line_share(line.mutuelle_coverage_percent.value_or(0), db::amount_to_cents(line.subtotal)));
  return std::clamp<std::int64_t>(sum, 0, std::max<std::int64_t>(total_cents, 0));
}

std::string shortest_amount_text(std::int64_t cents) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(cents) / 100.0).ptr;
  return std::string(buffer, end);
}

json::Value deal_with_sale_reference(json::Value deal, std::int64_t sale_id) {
  if (!deal.is_object()) return deal;
  const std::string reference = "Sale #" + std::to_string(sale_id);
  std::string old_notes;
  if (const auto* notes = deal.as_object().find("notes"); notes && notes->is_string())
    old_notes = std::string(db::trim_unicode(notes->as_string()));
  std::string notes;
  if (old_notes.empty()) notes = "Trade-in at checkout \u2014 " + reference;
  else if (old_notes.find(reference) != std::string::npos) notes = old_notes;
  else notes = old_notes + " \u2014 " + reference;
  deal.as_object().set("notes", json::Value(std::move(notes)));
  return deal;
}

}  // namespace pos::checkout
