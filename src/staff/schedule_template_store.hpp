// Stored schedule templates (table `schedule_templates`): each row holds the
// whole template text (name and shifts) in `shifts_json`. A template is never
// changed once saved; a changed week is saved anew.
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

// "tpl_" + Unix milliseconds + "_" + eight lower-case hex digits.
std::string schedule_template_public_id(std::chrono::system_clock::time_point now);

// Answers the new row id; a public id already held fails with the constraint text.
Result<std::int64_t> db_save_schedule_template(db::Database& db, std::string_view public_id, std::string_view name,
                                               std::string_view template_text);

struct StoredScheduleTemplate {
  std::string name;
  std::string template_text;
};
Result<std::optional<StoredScheduleTemplate>> get_schedule_template(db::Database& db, std::string_view public_id);

// Newest first (then the higher id first); each row an object with "id",
// "public_id", "name", "shifts_json" (the stored text) and "created_at".
Result<std::vector<json::Value>> db_list_schedule_templates(db::Database& db);

// The number of rows deleted (0 or 1).
Result<std::int64_t> db_delete_schedule_template(db::Database& db, std::string_view public_id);

}  // namespace pos::staff
