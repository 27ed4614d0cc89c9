// Set-up of the electronics register: audit, idempotency, import state and
// quarantine tables, the later register columns, the identity keys and their
// unique indexes among live rows, and the one-time import of older records.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::electronics {

inline constexpr const char* kElectronicsMigrationId = "electronics-register-hardening-v79";

// Runs inside the savepoint "electronics_register_schema_migration"; safe to
// run again. Live rows that share an identity key are resolved before the
// unique indexes are built (the lowest id stays, the others are soft-deleted
// recorded in quarantine and in the audit trail), so old data never stops start-up.
Result<void> migrate_electronics_register(db::Connection& connection);

// Inserts a quarantine row of the migration, or refreshes the row with the
// same source key and index.
Result<void> upsert_electronics_quarantine(db::Connection& connection, std::string_view source_key,
                                           std::optional<std::int64_t> source_index, std::string_view raw_json,
                                           std::string_view error);
Result<void> quarantine_electronics_value(db::Connection& connection, std::string_view source_key,
                                          std::optional<std::int64_t> source_index, const json::Value& value,
                                          std::string_view error);

// The id of the live item an identifier names (IMEI, then serial, then MAC,
// then the exact product barcode); none when nothing matches.
Result<std::optional<std::int64_t>> find_electronics_id_by_identifier(db::Connection& connection,
                                                                      std::string_view identifier);

}  // namespace pos::electronics
