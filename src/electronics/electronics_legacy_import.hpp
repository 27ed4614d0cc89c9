// The one-time move of the register that older releases kept in settings
// ("electronics_register_records" and "electronics_register_audit") into the
// register tables, each entry under its own savepoint, refusals quarantined.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::electronics {

// The legacy step of the set-up: repairs the state row, imports once and
// writes the flag "_electronics_migrated_to_sql".
Result<void> run_electronics_legacy_migration(db::Connection& connection);

// True when a row was inserted, false when a live item holds one of the
// record's identity keys.
Result<bool> insert_legacy_electronics_record(db::Connection& connection, const json::Value& record);

// One history entry of the older store as an audit row. True when inserted,
// false when an audit row with the entry's own id exists already.
Result<bool> insert_legacy_electronics_audit_entry(db::Connection& connection, const json::Value& entry);

inline constexpr const char* kLegacyRecordsKey = "electronics_register_records";
inline constexpr const char* kLegacyAuditKey = "electronics_register_audit";
// "true" when the last count found no unresolved quarantine row.
inline constexpr const char* kElectronicsMigratedFlag = "_electronics_migrated_to_sql";

// Quarantine rows of the migration not yet retried or dismissed.
Result<std::int64_t> count_unresolved_electronics_quarantine(db::Connection& connection);

}  // namespace pos::electronics
