// Bulk load of the DCI catalogue from a CSV file: a header line, then
// dci_code, dci_name, therapeutic_class, default_dosage_form, common_dosages,
// notes per line. Quoted fields keep their commas.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "pharmacy/dci_record.hpp"

namespace pos::pharmacy {

// Lines are written in transactions of this many, each line under its own
// savepoint, so a bad line costs only itself.
inline constexpr std::size_t kDciImportBatchLines = 500;

// Reads the whole file first (a regular file in UTF-8; anything else fails the
// import with its reason), then writes each data line with INSERT OR REPLACE.
// An empty file answers 0, 0, ["Empty file"]. A line with fewer than two
// fields gives "Line N: not enough fields", one the database refuses
// "Line N: <its text>"; a line with a blank code or name is skipped silently.
Result<ImportSummary> db_import_dci_database_from_csv(db::Database& db, const std::string& file_path);

// The same on text already read; `db` is taken per batch.
Result<ImportSummary> import_dci_csv_text(db::Database& db, std::string_view text);

}  // namespace pos::pharmacy
