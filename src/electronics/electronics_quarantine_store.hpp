// Review of the legacy import: the state of the move, pages of quarantined
// entries, and the retry or dismissal of one entry under its version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::electronics {

// {"imported_audit", "imported_records", "last_error", "migration_id",
// "quarantined", "status", "updated_at"} of the state row, or null.
Result<json::Value> read_electronics_migration_state(db::Connection& connection);

// Counts the unresolved rows again and moves the state row (and the settings
// flag) to "complete" or "needs_attention" accordingly.
Result<void> refresh_electronics_migration_state(db::Connection& connection);

// The quarantine row with that id, resolved or not, as its ten-member object.
Result<std::optional<json::Value>> fetch_electronics_quarantine_row(db::Connection& connection, std::string_view id);

Result<json::Value> db_electronics_migration_status(db::Database& database);

struct QuarantinePageQuery {
  std::int64_t limit = 50;
  // The cursor: "created_at" and "id" of the last row received.
  std::optional<std::string> before_created_at;
  std::optional<std::string> before_id;
  bool include_resolved = false;
};

// {"items", "limit", "migration_status"}, newest first.
Result<json::Value> db_electronics_migration_quarantine_list_page(db::Database& database,
                                                                  const QuarantinePageQuery& query);

// Both run as the signed-in user `user_id`/`user_name` and leave one audit
// entry. Imports the entry again (its stored text, or `corrected_json` when that is
// not blank) and resolves its row; answers {"migration_status", "quarantine"}.
Result<json::Value> db_electronics_migration_quarantine_retry(db::Database& database, std::string_view quarantine_id,
                                                              std::int64_t expected_version,
                                                              const std::optional<std::string>& corrected_json,
                                                              std::int64_t user_id, std::string_view user_name);

// Resolves the row without importing anything.
Result<json::Value> db_electronics_migration_quarantine_dismiss(db::Database& database,
                                                                std::string_view quarantine_id,
                                                                std::int64_t expected_version, std::int64_t user_id,
                                                                std::string_view user_name);

}  // namespace pos::electronics
