// The shop's one running profit goal (setting "active_goal", the text the
// window sent) and the archive of finished goals ("goal_history"). A goal is
// judged whenever it is read: reached, or past its end, it moves to the
// history.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::staff {

// A final status in the text archives the goal; any other stores it as the
// running goal, replacing the one before.
Result<void> db_save_goal(db::Database& db, std::string_view goal_text, std::chrono::system_clock::time_point now);
// The running goal's text after judging it at `now`; none when there is no
// goal or it has just finished.
Result<std::optional<std::string>> db_get_active_goal(db::Database& db, std::chrono::system_clock::time_point now);
Result<std::optional<std::string>> db_get_active_goal(db::Database& db);
Result<std::optional<std::string>> db_get_goal_history(db::Database& db);
// Archives a running goal as "canceled" and removes it; no goal is no error.
Result<void> db_cancel_goal(db::Database& db, std::chrono::system_clock::time_point now);

}  // namespace pos::staff
