// The `barcode_catalog` table: lookup answers kept across runs, fresh for 90
// days when found and 7 days when not, read counts, and a size bound.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/result.hpp"
#include "catalog/barcode_lookup_record.hpp"
#include "db/database.hpp"

namespace pos::catalog {

inline constexpr std::int64_t kTableFoundLimitSeconds = 7'776'000;
inline constexpr std::int64_t kTableNotFoundLimitSeconds = 604'800;
inline constexpr std::int64_t kBarcodeCatalogRowLimit = 20'000;

// The row of `barcode` with its age in seconds (an unreadable fetched_at
// gives the largest age, so the row is stale), counting the read in
// hit_count; none without a row.
Result<std::optional<std::pair<BarcodeLookupResult, std::int64_t>>> db_read_barcode_catalog(
    const db::Database& db, const std::string& barcode);

// Inserts the answer, or overwrites the barcode's row and its fetched_at
// while keeping its hit_count.
Result<void> db_upsert_barcode_catalog(const db::Database& db, const BarcodeLookupResult& result);

// Brings the table back to `limit` rows, dropping the least-read first;
// among equal counts not-found rows before found ones, then the oldest fetch.
Result<void> db_prune_barcode_catalog(const db::Database& db, std::int64_t limit);

Result<BarcodeCatalogStats> db_barcode_catalog_stats(const db::Database& db);

}  // namespace pos::catalog
