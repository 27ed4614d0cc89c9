// The log of clock events (table `time_entries`): rows are only ever added.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"
#include "json/value.hpp"

namespace pos::staff {

struct NewTimeEntry {
  std::int64_t user_id = 0;
  std::string_view user_name;
  std::string_view entry_type;
  std::string_view timestamp;
  std::string_view notes;
  std::string_view location;
  bool auto_clocked = false;
};

// One INSERT; answers the new id. An unknown user fails on the users
// reference with the database's own text.
Result<std::int64_t> db_add_time_entry(db::Database& db, const NewTimeEntry& entry);

// The user's entries, newest `timestamp` text first; `limit` goes to the
// database as given (0: none, negative: all).
Result<json::Value> db_get_time_entries(db::Database& db, std::int64_t user_id, std::int64_t limit);
// The user's newest entry, or none.
Result<std::optional<json::Value>> db_get_last_time_entry(db::Database& db, std::int64_t user_id);

// One row of "id, user_id, user_name, entry_type, timestamp, notes, location,
// auto_clocked" as a TimeEntry object keyed by column; a NULL `notes` or
// `location` reads as the column default ("" and "POS Terminal").
Result<json::Value> read_time_entry_row(const db::Row& row);

}  // namespace pos::staff
