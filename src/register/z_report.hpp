// The Z report: the numbered, final report of a register shift. Making one
// stores it with the next number and moves its shift to 'closed_final'.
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

// What generation answers.
struct ZReportRecord {
  std::int64_t z_number = 0;
  std::string shift_id;
  std::string generated_at;  // local time
  double total_net = 0.0;
  double total_tax = 0.0;
  double total_discount = 0.0;
  std::vector<TaxBreakdownLine> tax_breakdown;
  std::int64_t sale_count = 0;
  json::Value payment_breakdown;  // {"card", "cash", "refunds"}
  std::int64_t id = 0;
  std::string report_number;
  std::string business_date;
  std::string day_start;
  std::string day_end;
  double total_sales = 0.0;
  double total_cash = 0.0;
  double total_card = 0.0;
  double total_other = 0.0;
  double total_refunds = 0.0;
  std::int64_t transaction_count = 0;
  std::int64_t void_count = 0;
  std::string created_at;
  std::string finalized_by;
};
POS_RECORD(ZReportRecord, "ZReportRecord",
           field("z_number", &ZReportRecord::z_number, required),
           field("shift_id", &ZReportRecord::shift_id, required),
           field("generated_at", &ZReportRecord::generated_at, required),
           field("total_net", &ZReportRecord::total_net, required),
           field("total_tax", &ZReportRecord::total_tax, required),
           field("total_discount", &ZReportRecord::total_discount, required),
           field("tax_breakdown", &ZReportRecord::tax_breakdown, required),
           field("sale_count", &ZReportRecord::sale_count, required),
           field("payment_breakdown", &ZReportRecord::payment_breakdown, required),
           field("id", &ZReportRecord::id, required),
           field("report_number", &ZReportRecord::report_number, required),
           field("business_date", &ZReportRecord::business_date, required),
           field("day_start", &ZReportRecord::day_start, required),
           field("day_end", &ZReportRecord::day_end, required),
           field("total_sales", &ZReportRecord::total_sales, required),
           field("total_cash", &ZReportRecord::total_cash, required),
           field("total_card", &ZReportRecord::total_card, required),
           field("total_other", &ZReportRecord::total_other, required),
           field("total_refunds", &ZReportRecord::total_refunds, required),
           field("transaction_count", &ZReportRecord::transaction_count, required),
           field("void_count", &ZReportRecord::void_count, required),
           field("created_at", &ZReportRecord::created_at, required),
           field("finalized_by", &ZReportRecord::finalized_by, required));

// One stored report as the list answers it. Columns that older rows may
// hold as NULL are read as optional, so one such row never blanks the list.
struct ZReportListRecord {
  std::int64_t z_number = 0;
  std::optional<std::string> shift_id;
  std::string generated_at;
  std::optional<std::string> generated_by;
  double total_gross = 0.0;
  double total_net = 0.0;
  double total_tax = 0.0;
  double total_discount = 0.0;
  double total_refunds = 0.0;
  std::optional<std::string> payment_breakdown_json;
  double opening_float = 0.0;
  double cash_variance = 0.0;
  json::Value tax_breakdown;
  std::int64_t sale_count = 0;
  std::int64_t id = 0;
  std::string report_number;
  std::string business_date;
  std::string day_start;
  std::string day_end;
  double total_sales = 0.0;
  double total_cash = 0.0;
  double total_card = 0.0;
  double total_other = 0.0;
  std::int64_t transaction_count = 0;
  std::int64_t void_count = 0;
  std::string created_at;
  std::optional<std::string> finalized_by;
};
POS_RECORD(ZReportListRecord, "ZReportListRecord",
           field("z_number", &ZReportListRecord::z_number, required),
           field("shift_id", &ZReportListRecord::shift_id, optional),
           field("generated_at", &ZReportListRecord::generated_at, required),
           field("generated_by", &ZReportListRecord::generated_by, optional),
           field("total_gross", &ZReportListRecord::total_gross, required),
           field("total_net", &ZReportListRecord::total_net, required),
           field("total_tax", &ZReportListRecord::total_tax, required),
           field("total_discount", &ZReportListRecord::total_discount, required),
           field("total_refunds", &ZReportListRecord::total_refunds, required),
           field("payment_breakdown_json", &ZReportListRecord::payment_breakdown_json, optional),
           field("opening_float", &ZReportListRecord::opening_float, required),
           field("cash_variance", &ZReportListRecord::cash_variance, required),
           field("tax_breakdown", &ZReportListRecord::tax_breakdown, required),
           field("sale_count", &ZReportListRecord::sale_count, required),
           field("id", &ZReportListRecord::id, required),
           field("report_number", &ZReportListRecord::report_number, required),
           field("business_date", &ZReportListRecord::business_date, required),
           field("day_start", &ZReportListRecord::day_start, required),
           field("day_end", &ZReportListRecord::day_end, required),
           field("total_sales", &ZReportListRecord::total_sales, required),
           field("total_cash", &ZReportListRecord::total_cash, required),
           field("total_card", &ZReportListRecord::total_card, required),
           field("total_other", &ZReportListRecord::total_other, required),
           field("transaction_count", &ZReportListRecord::transaction_count, required),
           field("void_count", &ZReportListRecord::void_count, required),
           field("created_at", &ZReportListRecord::created_at, required),
           field("finalized_by", &ZReportListRecord::finalized_by, optional));

// Stores the Z report of the newest shift with `shift_id` and finalises
// that shift, in one transaction. A shift that already has its Z report is
// refused ("Invalid parameter name: This shift already has a Z report").
Result<ZReportRecord> db_generate_z_report(db::Database& db, std::string_view shift_id, std::string_view generated_by,
                                           std::chrono::system_clock::time_point now);
// The 100 highest-numbered reports, highest first.
Result<std::vector<ZReportListRecord>> db_list_z_reports(db::Database& db);

}  // namespace pos::register_shifts
