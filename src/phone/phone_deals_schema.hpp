// Tables of phone deals (trade-ins, purchases, consignments and supply deals
// with outside parties) and their set-up, which also imports the deals and
// party credit ceilings that older releases kept in settings.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::phone {

inline constexpr const char* kPhoneDealMigrationId = "phone-deals-normalized-v1";

// Creates or upgrades the deal tables inside the savepoint
// "phone_deals_schema_migration" and runs the one-time import. Safe to run
// again. A failure whose rollback also fails reads
// "phone deal migration failed: {}; rollback also failed: {}".
Result<void> migrate_phone_deals(db::Connection& connection);

// Raises the "default" reference sequence past a reference "D-" + at least
// four digits; other texts change nothing.
Result<void> advance_deal_reference_sequence(db::Connection& connection, std::string_view reference);

// The snapshot bound of a deal list page: the trimmed text, or `now` as
// RFC 3339 UTC text.
std::string resolve_scan_as_of(std::optional<std::string_view> as_of, std::chrono::system_clock::time_point now);

}  // namespace pos::phone
