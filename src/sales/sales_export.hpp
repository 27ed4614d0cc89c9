// The sales export: the paid sales of a range of days as a one-sheet
// workbook, enciphered and written into the export folder. What reaches the
// disk is always the enciphered container; there is no plain spreadsheet.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backup/export_container.hpp"
#include "backup/known_folders.hpp"
#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::sales {

// A calendar day written "YYYY-MM-DD" (month and day may have one digit).
// The whole text must match, white space included; none otherwise.
std::optional<std::chrono::year_month_day> parse_calendar_date(std::string_view text);

// The inclusive range of days of an export; an absent bound does not limit.
struct ExportDays {
  std::optional<std::chrono::year_month_day> first;
  std::optional<std::chrono::year_month_day> last;
};

// The workbook of the paid sales whose day (the first ten characters of the
// timestamp, read as a calendar day) falls within `days`, newest first; a
// sale whose timestamp does not begin with a day is left out. One sheet:
// the headings "ID", "Date & Time", "Device", "Items Count", "Total Amount",
// one row per sale and a closing row with "TOTAL" and the sum of the totals.
Result<backup::Bytes> export_sales_xlsx(db::Database& db, const ExportDays& days);

// The whole export: the workbook, enciphered with `passphrase`, written to
// the export folder under `file_name` (a bare name ending in ".enc"). The
// workbook and the container are made before the name is examined, so a
// refused name writes nothing. Answers the full path.
Result<std::filesystem::path> export_sales_file(db::Database& db, const backup::KnownFolders& folders,
                                                const ExportDays& days, std::string_view file_name,
                                                std::string_view passphrase);

}  // namespace pos::sales
