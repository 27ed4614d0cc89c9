#include "staff/schedule_template.hpp"

#include <set>
#include <sstream>

#include <date/date.h>
#include <fmt/format.h>

#include "accounts/roles.hpp"
#include "accounts/users_store.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"

namespace pos::staff {
namespace {

constexpr std::size_t kNameCap = 200;
constexpr std::size_t kNotesCap = 500;

std::size_t count_characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += db::decode_utf8_char(text, at).length;
  return count;
}

std::unexpected<ScheduleTemplateError> failure(ScheduleTemplateError::Kind kind, std::size_t index = 0,
                                               std::string text = {}, std::int64_t number = 0,
                                               std::string field = {}) {
  ScheduleTemplateError error;
  error.kind = kind;
  error.index = index;
  error.text = std::move(text);
  error.number = number;
  error.field = std::move(field);
  return std::unexpected(std::move(error));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A week start as a calendar day: four-digit year, two-digit month and day,
// a date that exists, nothing else.
std::expected<date::sys_days, std::string> read_week_start(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-')
    return std::unexpected(fmt::format("'{}' is not a date of the form YYYY-MM-DD", text));
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!is_digit(text[i])) return std::unexpected(fmt::format("'{}' is not a date of the form YYYY-MM-DD", text));
  auto number = [&](std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const date::year_month_day day{date::year{number(0, 4)}, date::month{static_cast<unsigned>(number(5, 2))},
                                 date::day{static_cast<unsigned>(number(8, 2))}};
  if (!day.ok()) return std::unexpected(fmt::format("{} does not exist in the calendar", text));
  return date::sys_days{day};
}

}  // namespace

std::string schedule_template_error_text(const ScheduleTemplateError& error) {
  using Kind = ScheduleTemplateError::Kind;
  switch (error.kind) {
    case Kind::MalformedText: return "malformed_json: " + error.text;
    case Kind::DayOutOfRange:
      return fmt::format("shift[{}].day_of_week = {} (must be 0..=6)", error.index, error.number);
    case Kind::BadTime:
      return fmt::format("shift[{}].{} = '{}' is not HH:MM 24-hour format", error.index, error.field, error.text);
    case Kind::UnknownRole:
      return fmt::format("shift[{}].role = '{}' (must be admin|manager|cashier)", error.index, error.text);
    case Kind::NotesTooLong: return fmt::format("shift[{}].notes is {} chars (cap 500)", error.index, error.number);
    case Kind::UnknownUser:
      return fmt::format("shift[{}].user_id = {} does not reference an existing users row", error.index, error.number);
    case Kind::EmptyName: return "template name is empty";
    case Kind::NameTooLong: return fmt::format("template name is {} chars (cap 200)", error.number);
    case Kind::UserCheckFailed: return "database error during user_id check: " + error.text;
  }
  return "malformed_json: " + error.text;
}

TemplateResult<void> check_template_time(std::string_view time, std::size_t index, std::string_view field) {
  const bool form = time.size() == 5 && is_digit(time[0]) && is_digit(time[1]) && time[2] == ':' &&
                    is_digit(time[3]) && is_digit(time[4]);
  if (form) {
    const int hour = (time[0] - '0') * 10 + (time[1] - '0');
    const int minute = (time[3] - '0') * 10 + (time[4] - '0');
    if (hour <= 23 && minute <= 59) return {};
  }
  return failure(ScheduleTemplateError::Kind::BadTime, index, std::string(time), 0, std::string(field));
}

TemplateTimeCheck& template_time_check() {
  static TemplateTimeCheck check = check_template_time;
  return check;
}

TemplateResult<void> validate_schedule_template(const ScheduleTemplate& schedule_template) {
  using Kind = ScheduleTemplateError::Kind;
  if (db::trim_unicode(schedule_template.name).empty()) return failure(Kind::EmptyName);
  const auto name_length = count_characters(schedule_template.name);
  if (name_length > kNameCap) return failure(Kind::NameTooLong, 0, {}, static_cast<std::int64_t>(name_length));

  const auto& check_time = template_time_check();
  for (std::size_t i = 0; i < schedule_template.shifts.size(); ++i) {
    const auto& entry = schedule_template.shifts[i];
    if (entry.day_of_week > 6) return failure(Kind::DayOutOfRange, i, {}, entry.day_of_week);
    if (auto checked = check_time(entry.start_time, i, "start_time"); !checked) return checked;
    if (auto checked = check_time(entry.end_time, i, "end_time"); !checked) return checked;
    if (!accounts::is_known_role(entry.role)) return failure(Kind::UnknownRole, i, entry.role);
    const auto notes_length = count_characters(entry.notes);
    if (notes_length > kNotesCap) return failure(Kind::NotesTooLong, i, {}, static_cast<std::int64_t>(notes_length));
  }
  return {};
}

TemplateResult<ScheduleTemplate> parse_schedule_template(std::string_view text) {
  auto read = json::from_text<ScheduleTemplate>(text);
  if (!read) return failure(ScheduleTemplateError::Kind::MalformedText, 0, read.error().message);
  if (auto valid = validate_schedule_template(*read); !valid) return std::unexpected(std::move(valid).error());
  return std::move(*read);
}

TemplateResult<void> check_template_user_ids(db::Database& db, const ScheduleTemplate& schedule_template) {
  auto users = accounts::load_all_users(db);
  if (!users) return failure(ScheduleTemplateError::Kind::UserCheckFailed, 0, users.error().message);
  std::set<std::int64_t> known;
  for (const auto& user : *users)
    if (user.id) known.insert(*user.id);
  for (std::size_t i = 0; i < schedule_template.shifts.size(); ++i) {
    const auto user_id = schedule_template.shifts[i].user_id;
    if (!known.contains(user_id)) return failure(ScheduleTemplateError::Kind::UnknownUser, i, {}, user_id);
  }
  return {};
}

TemplateResult<std::vector<DatedShift>> expand_schedule_template(const ScheduleTemplate& schedule_template,
                                                                 std::string_view week_start) {
  if (auto valid = validate_schedule_template(schedule_template); !valid)
    return std::unexpected(std::move(valid).error());
  const auto first_day = read_week_start(week_start);
  if (!first_day) return failure(ScheduleTemplateError::Kind::MalformedText, 0, "week_start: " + first_day.error());

  std::vector<DatedShift> dated;
  dated.reserve(schedule_template.shifts.size());
  for (const auto& entry : schedule_template.shifts) {
    const date::year_month_day day{*first_day + date::days(entry.day_of_week)};
    // A week at the end of year 9999 runs past the four-digit dates the
    // plan holds: the expansion fails rather than write a longer year.
    if (day.year() > date::year{9999})
      return failure(ScheduleTemplateError::Kind::MalformedText, 0,
                     "week_start: the week runs past the last date of year 9999");
    dated.push_back(DatedShift{date::format("%Y-%m-%d", day), entry.start_time, entry.end_time, entry.role,
                               entry.notes, entry.user_id});
  }
  return dated;
}

std::string write_schedule_template(const ScheduleTemplate& schedule_template) {
  return json::to_text(schedule_template);
}

}  // namespace pos::staff
