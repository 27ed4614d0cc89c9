// Planned shifts (table `schedule_shifts`): the reads of the planning screen
// and of the exception engine, and the four audited changes.
//
// A row is planned (a person, not archived), unassigned (no person: the
// person's account was deleted) or archived (kept for the record, as the
// old schedule's import leaves the shifts whose person it cannot match).
// Only planned rows are bound by the unique index on person, date, start
// and end, and only they reach the exception engine.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <date/date.h>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::staff {

// ---- reads ----------------------------------------------------------------

// The planning list: optional inclusive date bounds (compared as text) and
// person; archived rows only when asked for. Ordered by date, start time,
// row id. Each shift is an object keyed by column, with "user_name" the
// person's current name, or the name handed in at creation when no account
// answers any more.
Result<std::vector<json::Value>> db_get_schedule_shifts(db::Database& db, const std::optional<std::string>& start_date,
                                                        const std::optional<std::string>& end_date,
                                                        std::optional<std::int64_t> user_id, bool include_archived);

// One planned shift as the exception engine reads it: the start on its date
// and the end, moved to the next day when it is not after the start.
struct PlannedShiftWindow {
  std::int64_t id = 0;
  std::int64_t user_id = 0;
  date::local_time<std::chrono::minutes> start;
  date::local_time<std::chrono::minutes> end;

  friend bool operator==(const PlannedShiftWindow&, const PlannedShiftWindow&) = default;
};

// "%Y-%m-%d %H:%M" read from a date and a time joined by one blank; none when
// the text is not exactly of that form.
std::optional<date::local_time<std::chrono::minutes>> parse_minute_timestamp(std::string_view date_text,
                                                                             std::string_view time_text);

// Planned shifts (a person, not archived) dated from `from_date` to `to_date`
// (inclusive, as text), of one person or of everybody. A start that cannot
// be read leaves the shift out; an end that cannot be read gives 8 hours.
Result<std::vector<PlannedShiftWindow>> list_user_schedule_shifts(db::Database& db, std::optional<std::int64_t> user_id,
                                                                  std::string_view from_date, std::string_view to_date);

Result<std::optional<std::int64_t>> find_schedule_shift_id(db::Database& db, std::string_view public_id);

// ---- public ids -------------------------------------------------------------

// "sch_" + Unix milliseconds + "_" + a random unsigned 32-bit number, in
// decimal (the planning screen) or as eight lower-case hex digits (shifts
// made from a template).
std::string schedule_shift_public_id(std::chrono::system_clock::time_point now);
std::string template_shift_public_id(std::chrono::system_clock::time_point now);

// The first shift object of `shifts` whose "public_id" is the text `public_id`.
std::optional<json::Value> pick_shift_by_public_id(std::vector<json::Value> shifts, std::string_view public_id);

// ---- changes ----------------------------------------------------------------
// Each runs in one immediate transaction together with its audit row
// ("schedule_shift.*", entity type "schedule_shift", severity "medium", the
// actor as user); a failure of either leaves nothing behind.

struct NewScheduleShift {
  std::string public_id;
  std::optional<std::int64_t> user_id;
  std::string user_name;
  std::string date;
  std::string start_time;
  std::string end_time;
  std::string role;
  std::string notes;
  bool archived = false;
};

// Answers the new row id. A shift without a person must be archived.
Result<std::int64_t> db_add_schedule_shift(db::Database& db, const NewScheduleShift& shift, std::string_view actor,
                                           std::chrono::system_clock::time_point now);

// Absent fields keep the stored values; `archived` and the name at creation
// are never touched.
struct ScheduleShiftChanges {
  std::optional<std::int64_t> user_id;
  std::optional<std::string> date;
  std::optional<std::string> start_time;
  std::optional<std::string> end_time;
  std::optional<std::string> role;
  std::optional<std::string> notes;
  std::optional<std::string> status;
};

Result<void> db_update_schedule_shift(db::Database& db, std::string_view public_id, const ScheduleShiftChanges& changes,
                                      std::string_view actor, std::chrono::system_clock::time_point now);

// Answers the number of rows deleted (0 or 1); the audit row is written only
// for a deleted row.
Result<std::int64_t> db_delete_schedule_shift(db::Database& db, std::string_view public_id, std::string_view actor,
                                              std::chrono::system_clock::time_point now);

// Gives the shift a person and makes it planned (archived 0).
Result<void> db_set_schedule_shift_user(db::Database& db, std::string_view public_id, std::int64_t user_id,
                                        std::string_view actor, std::chrono::system_clock::time_point now);

}  // namespace pos::staff
