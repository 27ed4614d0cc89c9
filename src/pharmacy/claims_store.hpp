// The claims of the sales charged to an insurer, and their status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "pharmacy/mutuelle_records.hpp"

namespace pos::pharmacy {

// The insurer's sales with `from` <= timestamp < `to` (texts compared as
// stored, so a date-only `to` leaves its own day out), newest first;
// optionally only those in one claim status.
Result<std::vector<MutuelleClaimRow>> db_list_mutuelle_claims(const db::Database& db, std::int64_t mutuelle_id,
                                                              const std::string& from, const std::string& to,
                                                              const std::optional<std::string>& status);

// One line per sold item of the same sales (no status filter), newest sale
// first and its items in the order they were recorded, with the covered part
// (percent × amount / 100, truncated) and the co-payment of each.
Result<std::vector<MutuelleClaimCsvLine>> claim_csv_lines_on(db::Connection& connection, std::int64_t mutuelle_id,
                                                             const std::string& from, const std::string& to);

// Sets the claim status ("pending", "submitted", "paid" or "rejected") of the
// listed sales that carry an insurer, all or none; answers how many changed.
// Any other status: "Invalid parameter name: Invalid status".
Result<std::int64_t> db_mark_mutuelle_claims_status(const db::Database& db, const std::vector<std::int64_t>& sale_ids,
                                                    const std::string& status);

}  // namespace pos::pharmacy
