#include "education/group_checks.hpp"

#include <algorithm>
#include <array>

#include "education/write_frame.hpp"

namespace pos::education {
namespace {

constexpr std::array<std::string_view, 5> kBillingModes = {"monthly", "per_session", "per_hour", "package", "term"};
constexpr std::array<std::string_view, 5> kGroupStatuses = {"draft", "active", "suspended", "completed", "archived"};

bool two_digits_within(std::string_view text, int most) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return false;
  return (text[0] - '0') * 10 + (text[1] - '0') <= most;
}

bool is_valid_slot(const EducationScheduleSlotInput& slot) {
  return slot.weekday >= 1 && slot.weekday <= 7 && is_clock_time(slot.start_time) && is_clock_time(slot.end_time) &&
         slot.end_time > slot.start_time;
}

}  // namespace

bool is_clock_time(std::string_view text) {
  return text.size() == 5 && text[2] == ':' && two_digits_within(text.substr(0, 2), 23) &&
         two_digits_within(text.substr(3, 2), 59);
}

Result<void> validate_group_input(const EducationGroupInput& input) {
  TRY(require_text_field(input.name, "Group name", 160));
  TRY(require_text_field(input.subject, "Subject", 120));
  TRY(require_text_field(input.education_level, "Education level", 100));
  TRY(limit_text_field(input.stream, "Stream", 100));
  TRY(limit_text_field(input.teacher_name, "Teacher name", 160));
  TRY(limit_text_field(input.room, "Room", 100));
  if (input.capacity < 1 || input.capacity > 10000) return refuse("Capacity must be between 1 and 10000");
  const auto start = TRY(parse_date_field(input.start_date, "Start date"));
  const auto end = TRY(parse_date_field(input.end_date, "End date"));
  if (end < start) return refuse("End date cannot precede start date");
  if (std::ranges::find(kBillingModes, input.billing_mode) == kBillingModes.end())
    return refuse("Unsupported billing mode");
  if (input.fee_amount_cents < 0) return refuse("Fee cannot be negative");
  if (input.schedule.empty()) return refuse("At least one weekly schedule slot is required");
  for (const EducationScheduleSlotInput& slot : input.schedule)
    if (!is_valid_slot(slot)) return refuse("Invalid weekly schedule slot");
  return {};
}

EducationGroupInput group_fields_of(const EducationGroupUpdateInput& update) {
  return EducationGroupInput{update.name,     update.subject,         update.education_level,
                             update.stream,   update.teacher_user_id, update.teacher_name,
                             update.room,     update.capacity,        update.start_date,
                             update.end_date, update.billing_mode,    update.fee_amount_cents,
                             update.schedule, std::string()};
}

bool is_allowed_group_transition(std::string_view from, std::string_view to) {
  if (from == to) return true;
  if (from == "draft") return to == "active" || to == "archived";
  if (from == "active") return to == "suspended" || to == "completed" || to == "archived";
  if (from == "suspended") return to == "active" || to == "completed" || to == "archived";
  if (from == "completed") return to == "archived";
  return false;
}

Result<std::string> checked_group_status(std::string_view status) {
  std::string trimmed = TRY(require_text_field(status, "Status", 40));
  if (std::ranges::find(kGroupStatuses, trimmed) == kGroupStatuses.end()) return refuse("Unsupported group status");
  return trimmed;
}

}  // namespace pos::education
