// Taking over the schedule that older versions kept in the user interface's
// own storage, one shift a call. Each shift named its person by name only: a
// name that matches exactly one account becomes a planned shift of that
// person; any other becomes an archived row without a person, for a manager
// to assign later. A public id already taken over is skipped.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/json.hpp"

namespace pos::staff {

struct LegacyImportResult {
  std::string public_id;
  std::string status;  // "skipped", "imported" or "archived"
  std::optional<std::int64_t> user_id;

  friend bool operator==(const LegacyImportResult&, const LegacyImportResult&) = default;
};
POS_RECORD(LegacyImportResult, "LegacyImportResult",
           field("public_id", &LegacyImportResult::public_id, required),
           field("status", &LegacyImportResult::status, required),
           field("user_id", &LegacyImportResult::user_id, optional));

struct LegacyScheduleShift {
  std::string public_id;
  std::string user_name;
  std::string date;
  std::string start_time;
  std::string end_time;
  std::string role;
  std::string notes;
};

// The key two names match on: white space trimmed at both ends, ASCII A-Z
// lower-cased, every other character (accented letters included) unchanged.
std::string legacy_name_key(std::string_view name);

// The steps are not one transaction: the lookup, the accounts, the note of an
// unresolved row and the insert each take the connection for themselves.
// `actor` names the signed-in user in the audit rows.
Result<LegacyImportResult> import_legacy_schedule_shift(db::Database& db, const LegacyScheduleShift& shift,
                                                        std::string_view actor,
                                                        std::chrono::system_clock::time_point now);

}  // namespace pos::staff
