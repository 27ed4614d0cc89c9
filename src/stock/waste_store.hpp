// The waste log: recording written-off stock, taking it back, and the lists
// the waste screens read.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::stock {

inline constexpr std::string_view kWasteNeedsProduct = "Waste entry requires a product";
inline constexpr std::string_view kWasteQuantityNotPositive = "Waste quantity must be a positive number";
inline constexpr std::string_view kWasteBatchNotFound = "Batch not found";
inline constexpr std::string_view kWasteBatchOfOtherProduct = "Batch belongs to another product";
inline constexpr std::string_view kWasteBatchTooSmall = "This batch does not hold that many units";

// Records `entry` (the caller's JSON value, read by read_waste_entry) and
// takes its quantity off the named batch and, rounded to whole units, off the
// product's count; neither goes below 0. What was really taken off is kept
// beside the entry so that deleting it gives back exactly that. Answers the
// new entry's id. All or nothing.
Result<std::int64_t> db_add_waste_entry(db::Database& db, const json::Value& entry,
                                        std::chrono::system_clock::time_point now);

// Removes entry `id` and gives its stock back; answers the entry as it was,
// or null when there is none. Entries recorded before the taken amounts were
// kept give back their recorded quantity. The photo file stays.
Result<json::Value> db_delete_waste_entry(db::Database& db, std::int64_t id, std::chrono::system_clock::time_point now);

// Every entry, newest first; only between the two recording times (compared
// as texts, both ends included) when both are given.
Result<json::Value> db_get_waste_entries(db::Database& db, const std::optional<std::string>& start_date,
                                         const std::optional<std::string>& end_date);

struct WastePageFilter {
  std::optional<std::string> start_date;
  std::optional<std::string> end_date;
  std::optional<std::string> reason;   // "all" or empty: any reason
  std::optional<std::string> zone_id;  // "all"; "__none__" / "unassigned": no zone
  std::optional<std::string> search;
  std::int64_t limit = 50;  // held to 1..500
  std::int64_t offset = 0;  // below 0 counts as 0
};

// {"entries": [...], "total": n}, total counting every match.
Result<json::Value> db_get_waste_entries_page(db::Database& db, const WastePageFilter& filter);

// Creates the side table of what each entry took off when it is missing.
Result<void> ensure_waste_stock_taken_table(db::Connection& connection);

}  // namespace pos::stock
