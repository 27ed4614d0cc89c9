// Managers' notes on employees (table `employee_notes`): coaching remarks,
// recognition and incidents, each either shared with the employee or kept
// for managers. Notes are never edited or deleted here; they go with the
// employee they are about.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::staff {

inline constexpr std::string_view kEmptyNote = "A note needs some text";

// Stores the note with the body as given (a blank body is refused with
// kEmptyNote); answers its id.
Result<std::int64_t> db_add_employee_note(db::Database& db, std::int64_t user_id, std::int64_t author_id,
                                          std::string_view kind, std::string_view body, bool shared_with_employee);

// The notes on one employee, newest first, or only those shared with him.
// Each is an object with "id", "kind", "body", "created_at", "author_name"
// (null without a known author) and "shared_with_employee".
Result<std::vector<json::Value>> db_list_employee_notes(db::Database& db, std::int64_t user_id, bool shared_only);

}  // namespace pos::staff
