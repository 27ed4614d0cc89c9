// The X report: an unnumbered, read-only snapshot of a shift while the day
// goes on — its running totals beside the tax, discount and count of the
// paid sales since it opened.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/json.hpp"
#include "register/report_tax_totals.hpp"

namespace pos::register_shifts {

struct XReportRecord {
  std::string shift_id;
  std::string opened_at;
  double opening_float = 0.0;
  double total_sales_cash = 0.0;
  double total_sales_card = 0.0;
  double total_refunds = 0.0;
  std::string opened_by;
  std::string report_type = "x_report";
  std::string generated_at;  // local time
  double total_tax = 0.0;
  double total_discount = 0.0;
  std::vector<TaxBreakdownLine> tax_breakdown;
  std::int64_t sale_count = 0;
  std::optional<std::int64_t> id;  // an X report has no number
  std::string report_number;       // the shift's id
  std::string business_date;
  std::string shift_start;
  std::optional<std::string> shift_end;
  std::optional<std::int64_t> cashier_id;
  std::string cashier_name;
  double total_sales = 0.0;
  double total_cash = 0.0;
  double total_card = 0.0;
  double total_other = 0.0;
  std::int64_t transaction_count = 0;
  std::string created_at;
};
POS_RECORD(XReportRecord, "XReportRecord",
           field("shift_id", &XReportRecord::shift_id, required),
           field("opened_at", &XReportRecord::opened_at, required),
           field("opening_float", &XReportRecord::opening_float, required),
           field("total_sales_cash", &XReportRecord::total_sales_cash, required),
           field("total_sales_card", &XReportRecord::total_sales_card, required),
           field("total_refunds", &XReportRecord::total_refunds, required),
           field("opened_by", &XReportRecord::opened_by, required),
           field("report_type", &XReportRecord::report_type, required),
           field("generated_at", &XReportRecord::generated_at, required),
           field("total_tax", &XReportRecord::total_tax, required),
           field("total_discount", &XReportRecord::total_discount, required),
           field("tax_breakdown", &XReportRecord::tax_breakdown, required),
           field("sale_count", &XReportRecord::sale_count, required),
           field("id", &XReportRecord::id, optional),
           field("report_number", &XReportRecord::report_number, required),
           field("business_date", &XReportRecord::business_date, required),
           field("shift_start", &XReportRecord::shift_start, required),
           field("shift_end", &XReportRecord::shift_end, optional),
           field("cashier_id", &XReportRecord::cashier_id, optional),
           field("cashier_name", &XReportRecord::cashier_name, required),
           field("total_sales", &XReportRecord::total_sales, required),
           field("total_cash", &XReportRecord::total_cash, required),
           field("total_card", &XReportRecord::total_card, required),
           field("total_other", &XReportRecord::total_other, required),
           field("transaction_count", &XReportRecord::transaction_count, required),
           field("created_at", &XReportRecord::created_at, required));

// The X report of the newest shift with `shift_id`, whatever its status
// ("Query returned no rows" when there is none). Writes nothing.
Result<XReportRecord> db_generate_x_report(db::Database& db, std::string_view shift_id,
                                           std::chrono::system_clock::time_point now);

}  // namespace pos::register_shifts
