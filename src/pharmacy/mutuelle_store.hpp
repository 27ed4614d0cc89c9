// The register of health insurers. Insurers are deactivated, never removed.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "pharmacy/mutuelle_records.hpp"

namespace pos::pharmacy {

// Updates the insurer with the record's id, or inserts a new one; answers the
// id. Name and code are unique by the table; an id that meets no row fails
// with "Invalid parameter name: Mutuelle not found".
Result<std::int64_t> db_upsert_mutuelle(const db::Database& db, const Mutuelle& record,
                                        std::chrono::system_clock::time_point now);
// Active insurers (or all), by name in byte order.
Result<std::vector<Mutuelle>> db_list_mutuelles(const db::Database& db, bool include_inactive);
// The insurer with the id whatever its state; none when no row has it.
Result<std::optional<Mutuelle>> db_get_mutuelle(const db::Database& db, std::int64_t id);
// Deactivates; an unknown id fails with "Invalid parameter name: Mutuelle not found".
Result<void> db_delete_mutuelle(const db::Database& db, std::int64_t id, std::chrono::system_clock::time_point now);

}  // namespace pos::pharmacy
