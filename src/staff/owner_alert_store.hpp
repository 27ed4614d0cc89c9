// The owner's alert queue (table `owner_alerts`): one row per warning about
// an employee, read, then dismissed. Every operation takes the shared
// connection itself, so callers must not hold it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::staff {

// "high" above 2, "medium" at 2, "low" below; owner alerts and coach
// messages rate a signal's weight the same way.
std::string_view severity_for_weight(std::int64_t weight);

// One INSERT in autocommit mode; the values are stored as given.
Result<std::int64_t> insert_owner_alert(db::Database& db, std::int64_t user_id, std::string_view signal_type,
                                        std::string_view severity, std::string_view deep_link_section,
                                        std::string_view details_json);

// Newest first (ties: higher id first). `since` is compared as text with
// `created_at` ("YYYY-MM-DD HH:MM:SS"); SQLite's LIMIT rules apply (a
// negative limit lists every row).
Result<std::vector<json::Value>> db_list_owner_alerts(db::Database& db, bool unread_only,
                                                      const std::optional<std::string>& since, std::int64_t limit);
Result<std::int64_t> db_count_unread_owner_alerts(db::Database& db);
// Rows changed: 0 for an alert already read; "Alert not found" for an id
// with no row.
Result<std::int64_t> db_mark_alert_read(db::Database& db, std::int64_t alert_id);
// Dismisses (and reads, if still unread) with its "alert.dismissed" audit
// entry in one transaction; 0 for an alert already dismissed, "Alert not
// found" for an id with no row.
Result<std::int64_t> db_dismiss_alert(db::Database& db, std::int64_t alert_id, std::string_view actor,
                                      std::chrono::system_clock::time_point now);

}  // namespace pos::staff
