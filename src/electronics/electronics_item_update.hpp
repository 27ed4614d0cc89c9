// Changing an item of the electronics register under its version: a patch of
// the fields to change, and the deletion marks the delete command adds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "electronics/electronics_register_store.hpp"
#include "json/value.hpp"

namespace pos::electronics {

// What a deletion writes besides the patch.
struct DeletionMarks {
  std::string deleted_at;
  std::string deleted_by;
  std::string deleted_reason;
};

// Applies `patch` to item `id` at `expected_version` inside the caller's open
// transaction: checks, the guarded UPDATE (version + 1), links and dates,
// the deletion marks when given, and the product stock that follows the
// item. Answers the audit row "update" (the patch as request, the record
// after as result, the record before as snapshot) and the record after.
Result<ElectronicsChange> apply_electronics_update(db::Connection& connection, const ElectronicsActor& actor,
                                                   std::int64_t id, const json::Value& patch,
                                                   std::int64_t expected_version,
                                                   const std::optional<DeletionMarks>& deletion);

// One audited update by the signed-in user; answers the record after it.
Result<json::Value> db_electronics_register_update(db::Database& database, std::int64_t id, const json::Value& patch,
                                                   std::int64_t expected_version, std::int64_t user_id,
                                                   std::string_view user_name);

}  // namespace pos::electronics
