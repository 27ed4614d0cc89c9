// The state of the one-time import of older deal records and the records it
// set aside: reading the state, paging through the quarantine, and resolving
// a quarantined record by importing it again (optionally corrected) or by
// dismissing it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/deals/phone_deal_work.hpp"

namespace pos::phone {

// The migration state record ({"imported_deals", "imported_limits",
// "last_error", "migration_id", "quarantined", "status", "updated_at"}), or
// JSON null when the import never ran.
Result<json::Value> read_deal_migration_state(db::Connection& connection);

// Recounts the open quarantine rows into the state row ("complete" when none
// is open, else "needs_attention" with the count in `last_error`) and answers
// the state record. A missing state row changes nothing.
Result<json::Value> refresh_deal_migration_state(db::Connection& connection, std::string_view now);

// One quarantine record, or none.
Result<std::optional<json::Value>> read_deal_quarantine_row(db::Connection& connection, std::string_view id);

struct QuarantinePageRequest {
  std::int64_t limit = 0;
  std::optional<std::string> before_created_at;
  std::optional<std::string> before_id;
  bool include_resolved = false;
};

Result<json::Value> db_phone_deal_migration_status(const db::Database& database);
Result<json::Value> db_phone_deal_migration_quarantine_list_page(const db::Database& database,
                                                                 const QuarantinePageRequest& request);
// Both answer {"migration_status", "quarantine"} after the change.
Result<json::Value> db_phone_deal_migration_quarantine_retry(const db::Database& database,
                                                             std::string_view quarantine_id,
                                                             std::int64_t expected_version,
                                                             const std::optional<std::string>& corrected_raw_json,
                                                             std::int64_t actor_user_id, std::string_view actor_name,
                                                             const DealClock& clock);
Result<json::Value> db_phone_deal_migration_quarantine_dismiss(const db::Database& database,
                                                               std::string_view quarantine_id,
                                                               std::int64_t expected_version,
                                                               std::int64_t actor_user_id,
                                                               std::string_view actor_name, const DealClock& clock);

}  // namespace pos::phone
