// Weekly schedule templates: a named week of shifts placed by day of the
// week (0 is the week's first day) and time of day. This holds the records,
// their JSON text, their rules, the check of their people against the
// accounts, the expansion into dated shifts of one week, and the failure
// with its texts. Nothing here writes to the database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "json/json.hpp"

namespace pos::staff {

struct RelativeShift {
  std::uint8_t day_of_week = 0;
  std::string start_time;
  std::string end_time;
  std::int64_t user_id = 0;
  std::string role;
  std::string notes;

  friend bool operator==(const RelativeShift&, const RelativeShift&) = default;
};
// Other keys of an entry are skipped and not kept.
POS_RECORD(RelativeShift, "RelativeShift",
           field("day_of_week", &RelativeShift::day_of_week, required),
           field("start_time", &RelativeShift::start_time, required),
           field("end_time", &RelativeShift::end_time, required),
           field("user_id", &RelativeShift::user_id, required),
           field("role", &RelativeShift::role, required),
           field("notes", &RelativeShift::notes, required));

struct ScheduleTemplate {
  std::string name;  // kept exactly as given
  std::vector<RelativeShift> shifts;

  friend bool operator==(const ScheduleTemplate&, const ScheduleTemplate&) = default;
};
POS_RECORD_STRICT(ScheduleTemplate, "ScheduleTemplate",
                  field("name", &ScheduleTemplate::name, required),
                  field("shifts", &ScheduleTemplate::shifts, required));

// One entry placed in a concrete week; never stored.
struct DatedShift {
  std::string date;  // 2025-03-14
  std::string start_time;
  std::string end_time;
  std::string role;
  std::string notes;
  std::int64_t user_id = 0;

  friend bool operator==(const DatedShift&, const DatedShift&) = default;
};

struct ScheduleTemplateError {
  enum class Kind {
    MalformedText,   // also a week start that is no date ("week_start: ...")
    DayOutOfRange,
    BadTime,
    UnknownRole,
    NotesTooLong,
    UnknownUser,
    EmptyName,
    NameTooLong,
    UserCheckFailed,
  };
  Kind kind = Kind::MalformedText;
  std::size_t index = 0;     // the entry's position in `shifts`
  std::string text;          // description, time or role text, failure text
  std::string field;         // "start_time" or "end_time"
  std::int64_t number = 0;   // day, count or user id

  friend bool operator==(const ScheduleTemplateError&, const ScheduleTemplateError&) = default;
};

template <class T>
using TemplateResult = std::expected<T, ScheduleTemplateError>;

// The text of a template failure ("shift[0].role = 'chef' (must be
// admin|manager|cashier)", "template name is empty", ...).
std::string schedule_template_error_text(const ScheduleTemplateError& error);

// The time rule: exactly "HH:MM", hour 00..23, minute 00..59. A refusal is a
// bad time carrying the text, the entry's index and the field name.
TemplateResult<void> check_template_time(std::string_view time, std::size_t index, std::string_view field);

// The time check the template rules use. The local servers' template checks
// share it; tests swap it for a fake. It starts as check_template_time.
using TemplateTimeCheck =
    std::function<TemplateResult<void>(std::string_view time, std::size_t index, std::string_view field)>;
TemplateTimeCheck& template_time_check();

// Name, then each entry in order (day, start, end, role, notes); the first
// failure is the answer. People are not looked at here.
TemplateResult<void> validate_schedule_template(const ScheduleTemplate& schedule_template);

// Reads the template text (an object or the array form; only white space may
// follow it), then validates it.
TemplateResult<ScheduleTemplate> parse_schedule_template(std::string_view text);

// Every entry must name an existing account (active or not). The accounts are
// read even for a template without entries.
TemplateResult<void> check_template_user_ids(db::Database& db, const ScheduleTemplate& schedule_template);

// The entries placed in the week starting on `week_start` ("%Y-%m-%d", a real
// date), in entry order.
TemplateResult<std::vector<DatedShift>> expand_schedule_template(const ScheduleTemplate& schedule_template,
                                                                 std::string_view week_start);

// The compact written form: objects only, keys in declaration order.
std::string write_schedule_template(const ScheduleTemplate& schedule_template);

}  // namespace pos::staff
