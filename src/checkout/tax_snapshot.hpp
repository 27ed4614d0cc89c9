// The tax snapshot frozen with a sale: what the checkout screen computed,
// kept unchanged beside the sale once the transaction has proved it against
// the stored tax configuration and rates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::checkout {

// One applied rate ("tax") or the payment-specific levy ("fiscal_charge").
struct SaleTaxLineSnapshot {
  std::string tax_rate_id;
  std::string name;
  double rate = 0.0;
  std::int64_t taxable_amount_cents = 0;
  std::int64_t tax_amount_cents = 0;
  bool inclusive = false;
  std::string kind = "tax";

  friend bool operator==(const SaleTaxLineSnapshot&, const SaleTaxLineSnapshot&) = default;
};

inline std::string default_tax_line_kind() { return "tax"; }

POS_RECORD(SaleTaxLineSnapshot, "SaleTaxLineSnapshot",
           field("tax_rate_id", &SaleTaxLineSnapshot::tax_rate_id, required),
           field("name", &SaleTaxLineSnapshot::name, required),
           field("rate", &SaleTaxLineSnapshot::rate, required),
           field("taxable_amount_cents", &SaleTaxLineSnapshot::taxable_amount_cents, required),
           field("tax_amount_cents", &SaleTaxLineSnapshot::tax_amount_cents, required),
           field("inclusive", &SaleTaxLineSnapshot::inclusive, required),
           field("kind", &SaleTaxLineSnapshot::kind, defaulted_by(default_tax_line_kind)));

struct SaleTaxSnapshot {
  bool enabled = false;
  std::string jurisdiction_code;
  std::string tax_id_number;
  std::string tax_id_label;
  std::int64_t subtotal_before_tax_cents = 0;  // discounted goods amount without included tax
  std::int64_t included_tax_cents = 0;
  std::int64_t added_tax_cents = 0;
  std::int64_t fiscal_charge_cents = 0;
  std::int64_t total_tax_cents = 0;  // included plus added
  std::vector<SaleTaxLineSnapshot> lines;

  friend bool operator==(const SaleTaxSnapshot&, const SaleTaxSnapshot&) = default;
};

POS_RECORD(SaleTaxSnapshot, "SaleTaxSnapshot",
           field("enabled", &SaleTaxSnapshot::enabled, required),
           field("jurisdiction_code", &SaleTaxSnapshot::jurisdiction_code, required),
           field("tax_id_number", &SaleTaxSnapshot::tax_id_number, default_value),
           field("tax_id_label", &SaleTaxSnapshot::tax_id_label, default_value),
           field("subtotal_before_tax_cents", &SaleTaxSnapshot::subtotal_before_tax_cents, required),
           field("included_tax_cents", &SaleTaxSnapshot::included_tax_cents, required),
           field("added_tax_cents", &SaleTaxSnapshot::added_tax_cents, required),
           field("fiscal_charge_cents", &SaleTaxSnapshot::fiscal_charge_cents, default_value),
           field("total_tax_cents", &SaleTaxSnapshot::total_tax_cents, required),
           field("lines", &SaleTaxSnapshot::lines, required));

// Sums `tax_amount_cents` of the lines that `pick` selects; none when the sum
// leaves 64 bits.
template <class Pick>
std::optional<std::int64_t> line_tax_sum(const std::vector<SaleTaxLineSnapshot>& lines, Pick pick) {
  std::int64_t sum = 0;
  for (const auto& line : lines)
    if (pick(line) && __builtin_add_overflow(sum, line.tax_amount_cents, &sum)) return std::nullopt;
  return sum;
}

// The added tax the lines carry: `tax_amount_cents` of the lines of kind
// exactly "tax" that are not inclusive. None when the sum leaves 64 bits, so
// that a wrapped sum can never pass for the summary's figure.
inline std::optional<std::int64_t> sum_tax_line_amounts(const std::vector<SaleTaxLineSnapshot>& lines) {
  return line_tax_sum(lines, [](const SaleTaxLineSnapshot& line) { return line.kind == "tax" && !line.inclusive; });
}

}  // namespace pos::checkout
