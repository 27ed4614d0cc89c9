#include "sales/sales_export.hpp"

#include <array>
#include <string>
#include <vector>

#include "backup/export_path.hpp"
#include "backup/xlsx_workbook.hpp"
#include "db/value_helpers.hpp"
#include "sales/sale_pages_store.hpp"

namespace pos::sales {
namespace {

using backup::xlsx_check;

// Reads `count_min`..`count_max` ASCII digits at `at`.
std::optional<unsigned> read_digits(std::string_view text, std::size_t& at, std::size_t count_min,
                                    std::size_t count_max) {
  unsigned value = 0;
  std::size_t count = 0;
  while (at < text.size() && count < count_max && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[at] - '0');
    ++at;
    ++count;
  }
  if (count < count_min) return std::nullopt;
  return value;
}

bool in_range(const std::chrono::year_month_day& day, const ExportDays& days) {
  if (days.first && day < *days.first) return false;
  if (days.last && day > *days.last) return false;
  return true;
}

// The money format is fixed for every shop, whatever its currency setting.
constexpr const char* kMoneyFormat = "#,##0.00 \"MAD\"";
constexpr double kColumnWidth = 20;
constexpr std::array<const char*, 5> kHeadings = {"ID", "Date & Time", "Device", "Items Count", "Total Amount"};

struct SalesFormats {
  lxw_format* heading;
  lxw_format* plain;
  lxw_format* money;
  lxw_format* total;
};

SalesFormats add_formats(lxw_workbook* workbook) {
  SalesFormats f{workbook_add_format(workbook), workbook_add_format(workbook), workbook_add_format(workbook),
                 workbook_add_format(workbook)};
  format_set_bold(f.heading);
  format_set_font_color(f.heading, 0xFFFFFF);
  format_set_pattern(f.heading, LXW_PATTERN_SOLID);
  format_set_bg_color(f.heading, 0x4F81BD);
  format_set_border(f.heading, LXW_BORDER_THIN);
  format_set_border(f.plain, LXW_BORDER_THIN);
  format_set_num_format(f.money, kMoneyFormat);
  format_set_bold(f.total);
  format_set_border(f.total, LXW_BORDER_THIN);
  format_set_num_format(f.total, kMoneyFormat);
  return f;
}

Result<void> write_sheet(lxw_workbook* workbook, const std::vector<SaleRecord>& sales) {
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  if (sheet == nullptr) return fail(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
  const SalesFormats f = add_formats(workbook);
  for (lxw_col_t column = 0; column < kHeadings.size(); ++column) {
    TRY(xlsx_check(worksheet_write_string(sheet, 0, column, kHeadings[column], f.heading)));
    TRY(xlsx_check(worksheet_set_column(sheet, column, column, kColumnWidth, nullptr)));
  }
  lxw_row_t row = 1;
  // Summed in cents so the total is exact, then shown in currency units.
  std::int64_t total_cents = 0;
  for (const auto& sale : sales) {
    const std::int64_t sale_cents = db::amount_to_cents(sale.total_amount);
    TRY(xlsx_check(worksheet_write_number(sheet, row, 0, static_cast<double>(sale.id.value_or(0)), f.plain)));
    TRY(xlsx_check(worksheet_write_string(sheet, row, 1, sale.timestamp.c_str(), f.plain)));
    TRY(xlsx_check(worksheet_write_string(sheet, row, 2, sale.device_id.c_str(), f.plain)));
    TRY(xlsx_check(worksheet_write_number(sheet, row, 3, static_cast<double>(sale.items_count), f.plain)));
    TRY(xlsx_check(worksheet_write_number(sheet, row, 4, static_cast<double>(sale_cents) / 100.0, f.money)));
    total_cents += sale_cents;
    ++row;
  }
  TRY(xlsx_check(worksheet_write_string(sheet, row, 3, "TOTAL", f.heading)));
  TRY(xlsx_check(worksheet_write_number(sheet, row, 4, static_cast<double>(total_cents) / 100.0, f.total)));
  return {};
}

}  // namespace

std::optional<std::chrono::year_month_day> parse_calendar_date(std::string_view text) {
  std::size_t at = 0;
  const auto year = read_digits(text, at, 4, 4);
  if (!year || at >= text.size() || text[at++] != '-') return std::nullopt;
  const auto month = read_digits(text, at, 1, 2);
  if (!month || at >= text.size() || text[at++] != '-') return std::nullopt;
  const auto day = read_digits(text, at, 1, 2);
  if (!day || at != text.size()) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)), std::chrono::month(*month),
                                         std::chrono::day(*day)};
  if (!date.ok()) return std::nullopt;
  return date;
}

Result<backup::Bytes> export_sales_xlsx(db::Database& db, const ExportDays& days) {
  std::vector<SaleRecord> kept;
  for (auto& sale : TRY(db_get_all_sales(db))) {
    if (sale.timestamp.size() < 10) continue;
    const auto day = parse_calendar_date(std::string_view(sale.timestamp).substr(0, 10));
    if (day && in_range(*day, days)) kept.push_back(std::move(sale));
  }
  auto workbook = TRY(backup::XlsxWorkbook::create());
  TRY(write_sheet(workbook.get(), kept));
  return workbook.finish();
}

Result<std::filesystem::path> export_sales_file(db::Database& db, const backup::KnownFolders& folders,
                                                const ExportDays& days, std::string_view file_name,
                                                std::string_view passphrase) {
  const backup::Bytes workbook = TRY(export_sales_xlsx(db, days));
  const backup::Bytes container = TRY(backup::encrypt_export(workbook, passphrase));
  auto path = TRY(backup::resolve_export_path(folders, file_name, "enc"));
  TRY(backup::write_export_file(path, container));
  return path;
}

}  // namespace pos::sales
