// The tax, discount and count figures of the paid sales in a report's window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"

namespace pos::register_shifts {

// The tax lines of the window's sales, grouped by name, rate, inclusion and
// kind.
struct TaxBreakdownLine {
  std::string name;
  double rate = 0.0;
  bool inclusive = false;
  std::string kind;
  double taxable_amount = 0.0;
  double tax_amount = 0.0;
};
POS_RECORD(TaxBreakdownLine, "TaxBreakdownLine",
           field("inclusive", &TaxBreakdownLine::inclusive, required),
           field("kind", &TaxBreakdownLine::kind, required),
           field("name", &TaxBreakdownLine::name, required),
           field("rate", &TaxBreakdownLine::rate, required),
           field("tax_amount", &TaxBreakdownLine::tax_amount, required),
           field("taxable_amount", &TaxBreakdownLine::taxable_amount, required));

struct ReportTaxTotals {
  std::int64_t total_tax_cents = 0;  // fiscal charges included
  std::int64_t total_discount_cents = 0;
  std::int64_t sale_count = 0;
  std::vector<TaxBreakdownLine> tax_breakdown;
};

// The paid sales whose time lies between `start` and `end`, both included,
// each read through SQLite's datetime(). The caller holds the connection.
Result<ReportTaxTotals> z_report_tax_totals(db::Connection& connection, std::string_view start, std::string_view end);

// The number of voided lines of the same sales.
Result<std::int64_t> voided_line_count(db::Connection& connection, std::string_view start, std::string_view end);

}  // namespace pos::register_shifts
