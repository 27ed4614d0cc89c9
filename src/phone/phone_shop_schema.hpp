// Tables of the phone shop's operational records (intakes, repair extras,
// technicians, parts presets, loaners, supplier returns, appointments,
// multi-store stock, contracts) and their one-time import from settings.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::phone {

inline constexpr const char* kPhoneShopMigrationId = "phone-shop-records-normalized-v1";

// Creates or upgrades the phone_shop_ tables and imports the settings-held
// records once, all inside the savepoint "phone_shop_records_schema_migration".
// Safe to run again: a finished import is not repeated.
Result<void> migrate_phone_shop_records(db::Connection& connection);

// The state row of the import as a JSON object, or JSON null when none exists.
Result<json::Value> read_phone_shop_migration_state(db::Connection& connection);

}  // namespace pos::phone
