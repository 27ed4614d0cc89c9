#include "education/student_import_parse.hpp"

#include <algorithm>

#include "db/value_helpers.hpp"
#include "education/csv_split.hpp"
#include "education/identifiers.hpp"
#include "education/report_range.hpp"
#include "education/write_frame.hpp"

namespace pos::education {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Lines at "\n", a "\r" before it dropped with it.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

bool is_blank(std::string_view line) { return db::trim_unicode(line).empty(); }

}  // namespace

std::string import_row_limit_message() {
  return "Import is limited to " + std::to_string(kImportRowLimit) + " rows";
}

Result<std::vector<EducationImportCommitRow>> parse_import_csv(std::string_view text) {
  while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  text = db::trim_unicode(text);
  if (text.empty()) return refuse("CSV is empty");

  const std::vector<std::string_view> lines = split_lines(text);
  std::size_t at = 0;
  while (at < lines.size() && is_blank(lines[at])) ++at;
  if (at == lines.size()) return refuse("CSV is missing a header row");

  std::vector<std::string> header = split_csv_line(lines[at]);
  for (std::string& cell : header) cell = normalize_csv_header(cell);
  for (const std::string_view required : {"student_full_name", "education_level"}) {
    if (std::find(header.begin(), header.end(), required) == header.end()) {
      return refuse("CSV is missing required column: " + std::string(required));
    }
  }

  std::vector<EducationImportCommitRow> rows;
  for (++at; at < lines.size(); ++at) {
    if (is_blank(lines[at])) continue;
    if (rows.size() >= kImportRowLimit) return refuse(import_row_limit_message());
    const std::vector<std::string> cells = split_csv_line(lines[at]);
    auto value = [&](std::string_view column) { return csv_column_value(header, cells, column); };
    EducationImportCommitRow row;
    row.row_number = static_cast<std::int64_t>(rows.size()) + 2;
    row.student_full_name = value("student_full_name");
    row.education_level = value("education_level");
    row.phone = value("phone");
    row.guardian_name = value("guardian_name");
    row.guardian_relationship = value("guardian_relationship");
    row.guardian_phone = value("guardian_phone");
    row.group_name = value("group_name");
    row.subject = value("subject");
    row.notes = value("notes");
    const std::string balance = value("opening_balance_cents");
    if (!balance.empty()) {
      const auto cents = parse_plain_integer(balance);
      if (!cents) {
        return refuse("Row " + std::to_string(row.row_number) + ": opening_balance_cents must be an integer");
      }
      row.opening_balance_cents = *cents;
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) return refuse("CSV has no data rows");
  return rows;
}

}  // namespace pos::education
