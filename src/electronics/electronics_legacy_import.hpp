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

}  // namespace pos::electronics
