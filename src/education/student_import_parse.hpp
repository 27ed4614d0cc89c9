// The student import's CSV text turned into rows: header by normalised
// column name, blank lines skipped and not numbered, at most 500 rows, and
// the opening balance read as a plain signed integer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "education/money_records.hpp"

namespace pos::education {

inline constexpr std::size_t kImportRowLimit = 500;
// "Import is limited to 500 rows".
std::string import_row_limit_message();

// 1 to 500 rows, or the first file-level fault as a refusal ("CSV is empty",
// "CSV is missing a header row", "CSV is missing required column: <name>",
// the row limit, "Row <n>: opening_balance_cents must be an integer",
// "CSV has no data rows"). Uses no database.
Result<std::vector<EducationImportCommitRow>> parse_import_csv(std::string_view text);

}  // namespace pos::education
