// The records of teaching groups: what the screens send to create, change or
// move a group, and the group as every group operation answers it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::education {

// One weekly meeting: ISO weekday (1 = Monday .. 7 = Sunday) and "HH:MM" times.
struct EducationScheduleSlotInput {
  std::int64_t weekday = 0;
  std::string start_time;
  std::string end_time;

  friend bool operator==(const EducationScheduleSlotInput&, const EducationScheduleSlotInput&) = default;
};
POS_RECORD(EducationScheduleSlotInput, "EducationScheduleSlotInput",
           field("weekday", &EducationScheduleSlotInput::weekday, required),
           field("start_time", &EducationScheduleSlotInput::start_time, required),
           field("end_time", &EducationScheduleSlotInput::end_time, required));

struct EducationGroupInput {
  std::string name;
  std::string subject;
  std::string education_level;
  std::string stream;
  std::optional<std::int64_t> teacher_user_id;
  std::string teacher_name;
  std::string room;
  std::int64_t capacity = 0;
  std::string start_date;
  std::string end_date;
  std::string billing_mode;
  std::int64_t fee_amount_cents = 0;
  std::vector<EducationScheduleSlotInput> schedule;
  std::string idempotency_key;
};
POS_RECORD(EducationGroupInput, "EducationGroupInput", field("name", &EducationGroupInput::name, required),
           field("subject", &EducationGroupInput::subject, required),
           field("education_level", &EducationGroupInput::education_level, required),
           field("stream", &EducationGroupInput::stream, default_value),
           field("teacher_user_id", &EducationGroupInput::teacher_user_id, optional),
           field("teacher_name", &EducationGroupInput::teacher_name, default_value),
           field("room", &EducationGroupInput::room, default_value),
           field("capacity", &EducationGroupInput::capacity, required),
           field("start_date", &EducationGroupInput::start_date, required),
           field("end_date", &EducationGroupInput::end_date, required),
           field("billing_mode", &EducationGroupInput::billing_mode, required),
           field("fee_amount_cents", &EducationGroupInput::fee_amount_cents, required),
           field("schedule", &EducationGroupInput::schedule, required),
           field("idempotency_key", &EducationGroupInput::idempotency_key, required));

struct EducationGroupUpdateInput {
  std::string id;
  std::string name;
  std::string subject;
  std::string education_level;
  std::string stream;
  std::optional<std::int64_t> teacher_user_id;
  std::string teacher_name;
  std::string room;
  std::int64_t capacity = 0;
  std::string start_date;
  std::string end_date;
  std::string billing_mode;
  std::int64_t fee_amount_cents = 0;
  std::vector<EducationScheduleSlotInput> schedule;
  std::int64_t expected_version = 0;
};
POS_RECORD(EducationGroupUpdateInput, "EducationGroupUpdateInput",
           field("id", &EducationGroupUpdateInput::id, required),
           field("name", &EducationGroupUpdateInput::name, required),
           field("subject", &EducationGroupUpdateInput::subject, required),
           field("education_level", &EducationGroupUpdateInput::education_level, required),
           field("stream", &EducationGroupUpdateInput::stream, default_value),
           field("teacher_user_id", &EducationGroupUpdateInput::teacher_user_id, optional),
           field("teacher_name", &EducationGroupUpdateInput::teacher_name, default_value),
           field("room", &EducationGroupUpdateInput::room, default_value),
           field("capacity", &EducationGroupUpdateInput::capacity, required),
           field("start_date", &EducationGroupUpdateInput::start_date, required),
           field("end_date", &EducationGroupUpdateInput::end_date, required),
           field("billing_mode", &EducationGroupUpdateInput::billing_mode, required),
           field("fee_amount_cents", &EducationGroupUpdateInput::fee_amount_cents, required),
           field("schedule", &EducationGroupUpdateInput::schedule, required),
           field("expected_version", &EducationGroupUpdateInput::expected_version, required));

struct EducationGroupStatusInput {
  std::string group_id;
  std::string status;
  std::int64_t expected_version = 0;
  std::string idempotency_key;
};
POS_RECORD(EducationGroupStatusInput, "EducationGroupStatusInput",
           field("group_id", &EducationGroupStatusInput::group_id, required),
           field("status", &EducationGroupStatusInput::status, required),
           field("expected_version", &EducationGroupStatusInput::expected_version, required),
           field("idempotency_key", &EducationGroupStatusInput::idempotency_key, required));

// A group as read back, with its seat and wait-list counts computed on read.
struct EducationGroupRecord {
  std::string id;
  std::string name;
  std::string subject;
  std::string education_level;
  std::string stream;
  std::optional<std::int64_t> teacher_user_id;
  std::string teacher_name;
  std::string room;
  std::int64_t capacity = 0;
  std::int64_t enrolled_count = 0;
  std::int64_t waitlist_count = 0;
  std::string start_date;
  std::string end_date;
  std::string billing_mode;
  std::int64_t fee_amount_cents = 0;
  std::string status;
  std::vector<EducationScheduleSlotInput> schedule;
  std::string created_at;
  std::string updated_at;
  std::int64_t version = 0;
};
POS_RECORD(EducationGroupRecord, "EducationGroupRecord", field("id", &EducationGroupRecord::id, required),
           field("name", &EducationGroupRecord::name, required),
           field("subject", &EducationGroupRecord::subject, required),
           field("education_level", &EducationGroupRecord::education_level, required),
           field("stream", &EducationGroupRecord::stream, required),
           field("teacher_user_id", &EducationGroupRecord::teacher_user_id, optional),
           field("teacher_name", &EducationGroupRecord::teacher_name, required),
           field("room", &EducationGroupRecord::room, required),
           field("capacity", &EducationGroupRecord::capacity, required),
           field("enrolled_count", &EducationGroupRecord::enrolled_count, required),
           field("waitlist_count", &EducationGroupRecord::waitlist_count, required),
           field("start_date", &EducationGroupRecord::start_date, required),
           field("end_date", &EducationGroupRecord::end_date, required),
           field("billing_mode", &EducationGroupRecord::billing_mode, required),
           field("fee_amount_cents", &EducationGroupRecord::fee_amount_cents, required),
           field("status", &EducationGroupRecord::status, required),
           field("schedule", &EducationGroupRecord::schedule, required),
           field("created_at", &EducationGroupRecord::created_at, required),
           field("updated_at", &EducationGroupRecord::updated_at, required),
           field("version", &EducationGroupRecord::version, required));

struct EducationGroupPage {
  std::vector<EducationGroupRecord> groups;
  std::int64_t total_matching = 0;
  std::optional<std::string> next_before_updated_at;
  std::optional<std::string> next_before_id;
};
POS_RECORD(EducationGroupPage, "EducationGroupPage", field("groups", &EducationGroupPage::groups, required),
           field("total_matching", &EducationGroupPage::total_matching, required),
           field("next_before_updated_at", &EducationGroupPage::next_before_updated_at, optional),
           field("next_before_id", &EducationGroupPage::next_before_id, optional));

}  // namespace pos::education
