// The claims file of one insurer over a period, for submission to it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::pharmacy {

inline constexpr std::string_view kClaimsCsvHeader =
    "Date,Patient Name,Patient CIN,Mutuelle Card,Product,Qty,Unit Price (cents),Coverage %,Covered (cents),Copay (cents)";

// Writes the header and one RFC 4180 line per sold item (LF line ends, UTF-8,
// no byte-order mark) and answers the number of item lines. Text fields that
// a spreadsheet would run as a formula get a leading "'". The rows are read
// under the database lock and the file written after it, through a temporary
// file in the same folder that replaces the target only once complete; a
// target that exists and is not a regular file is refused.
Result<std::int64_t> db_export_mutuelle_claims_csv(const db::Database& db, std::int64_t mutuelle_id,
                                                   const std::string& from, const std::string& to,
                                                   const std::filesystem::path& path);

}  // namespace pos::pharmacy
