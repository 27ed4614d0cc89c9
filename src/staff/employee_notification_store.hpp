// Each employee's own inbox of coaching messages (table
// `employee_notifications`): the coach's insert and the inbox reads and marks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::staff {

struct NewEmployeeNotification {
  std::int64_t user_id = 0;
  std::string kind;
  std::string severity;
  std::string title;
  std::string body;
  std::optional<std::string> signal_type;
  std::optional<std::int64_t> exception_id;
  std::optional<std::string> action_link;
  std::string details_json;
};

// The new row's id; none when the store refused the row as a constraint
// violation (a duplicate of the same exception or signal period, an unknown
// user), which is not an error.
Result<std::optional<std::int64_t>> insert_employee_notification(db::Database& db,
                                                                 const NewEmployeeNotification& notification);

// Newest first (equal times by higher id), at most `limit` bounded to 1..100.
Result<std::vector<json::Value>> db_list_my_notifications(db::Database& db, std::int64_t user_id, bool unread_only,
                                                          std::int64_t limit);
Result<std::int64_t> db_count_my_unread_notifications(db::Database& db, std::int64_t user_id);
// Rows changed, 0 or 1; only the user's own notification changes.
Result<std::int64_t> db_mark_my_notification_read(db::Database& db, std::int64_t notification_id,
                                                  std::int64_t user_id);
Result<std::int64_t> db_dismiss_my_notification(db::Database& db, std::int64_t notification_id,
                                                std::int64_t user_id);
// Whether the notification exists and is the user's.
Result<bool> db_is_my_notification(db::Database& db, std::int64_t notification_id, std::int64_t user_id);

}  // namespace pos::staff
