// The audit log (table `audit_log`): its two writers and its reads.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::accounts {

// One entry as its writers take it; the entry id and time stamp come from the writer.
struct AuditRow {
  std::string action;
  std::string user;
  std::string details;
  std::optional<std::string> entity_type{};
  std::optional<std::string> entity_id{};
  std::optional<std::string> old_value{};
  std::optional<std::string> new_value{};
  std::string severity = "info";
};

// A random unsigned 32-bit number from the kernel's strong generator.
std::uint32_t random_u32();

// prefix + Unix milliseconds + "-" + a random 32-bit number, in decimal or as
// eight lower-case hex digits.
enum class RandomPart { Decimal, Hex8 };
std::string audit_entry_id(std::string_view prefix, std::chrono::system_clock::time_point now, RandomPart part);

// Secret-looking members of a JSON before/after value become "[REDACTED]";
// a text that is no JSON is kept unchanged; JSON is written back compactly.
std::optional<std::string> redact_audit_value(const std::optional<std::string>& value);

// On the caller's open transaction: makes the entry id ("audit-" ms "-" random)
// and the time stamp, redacts the old and new values, and answers the row id.
Result<std::int64_t> insert_audit_log_entry(db::Connection& connection, const AuditRow& row,
                                            std::chrono::system_clock::time_point now);

// One row on its own statement, taking the connection itself; stores the
// caller's entry id and the values as given, stamped with `now`.
Result<std::int64_t> db_add_audit_entry(db::Database& db, std::string_view entry_id, const AuditRow& row,
                                        std::chrono::system_clock::time_point now);
// The same on a connection the caller holds.
Result<std::int64_t> add_audit_entry_on(db::Connection& connection, std::string_view entry_id, const AuditRow& row,
                                        std::chrono::system_clock::time_point now);

// Reads, newest first by time stamp text; each answers a JSON array of entry
// objects with the eleven column keys.
Result<json::Value> db_get_all_audit_entries(db::Database& db, std::int64_t limit, std::int64_t offset);
Result<json::Value> db_get_audit_by_date_range(db::Database& db, std::string_view start, std::string_view end);
Result<json::Value> db_get_audit_by_action(db::Database& db, std::string_view action);
Result<json::Value> db_get_audit_by_entity(db::Database& db, std::string_view entity_type, std::string_view entity_id);

}  // namespace pos::accounts
