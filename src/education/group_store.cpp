#include "education/group_store.hpp"

#include <string>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/fingerprint.hpp"
#include "education/group_checks.hpp"
#include "education/group_query.hpp"
#include "education/identifiers.hpp"
#include "education/schedule_conflict.hpp"
#include "education/schedule_slot_store.hpp"
#include "json/json.hpp"

namespace pos::education {
namespace {

std::string trimmed(std::string_view text) { return std::string(db::trim_unicode(text)); }

Result<void> require_active_teacher(db::Connection& connection, const std::optional<std::int64_t>& teacher) {
  if (!teacher) return {};
  auto found = TRY(
      db::query_optional_row(connection, "SELECT 1 FROM users WHERE id=?1 AND active=1", {*teacher}, db::read_int64));
  if (!found) return refuse("Assigned teacher is not an active staff account");
  return {};
}

ScheduleClaim claim_of(const EducationGroupInput& fields, const std::string& room, std::string exclude_group_id) {
  return ScheduleClaim{fields.teacher_user_id,     room, fields.start_date, fields.end_date, fields.schedule,
                       std::move(exclude_group_id)};
}

Result<std::string> current_group_status(db::Connection& connection, std::string_view group_id) {
  auto status = TRY(
      db::query_optional_row(connection, "SELECT status FROM education_groups WHERE id=?1", {group_id}, db::read_text));
  if (!status) return refuse("Group not found");
  return std::move(*status);
}

}  // namespace

Result<EducationGroupRecord> db_education_create_group(db::Database& db, const EducationGroupInput& input,
                                                       const WriteContext& context) {
  TRY(validate_group_input(input));
  const IdempotentRequest request{"group.create", input.idempotency_key, request_hash(input)};
  std::string group_id;

  auto replay = [](db::Connection& connection, const std::string& stored) -> Result<EducationGroupRecord> {
    auto id = read_stored_text_member(stored, "group_id");
    if (!id) return refuse("Stored group result is invalid");
    auto group = TRY(query_group(connection, *id));
    if (!group) return refuse("Stored group no longer exists");
    return std::move(*group);
  };
  auto change = [&](WriteScope& scope) -> Result<WriteEffects> {
    db::Connection& connection = scope.connection;
    const std::string room = trimmed(input.room);
    TRY(require_active_teacher(connection, input.teacher_user_id));
    TRY(check_schedule_conflicts(connection, claim_of(input, room, std::string())));

    group_id = new_prefixed_id("edu-group");
    TRY(db::conn_execute(
        connection,
        "INSERT INTO education_groups(id,name,subject,education_level,stream,teacher_user_id,teacher_name,room,"
        "capacity,start_date,end_date,billing_mode,fee_amount_cents,created_by_user_id,created_by_name,created_at,"
        "updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?16)",
        {group_id, trimmed(input.name), trimmed(input.subject), trimmed(input.education_level), trimmed(input.stream),
         input.teacher_user_id, trimmed(input.teacher_name), room, input.capacity, input.start_date, input.end_date,
         input.billing_mode, input.fee_amount_cents, scope.context.user_id, scope.context.user_name, scope.timestamp}));
    TRY(insert_group_slots(connection, group_id, input.schedule, scope.timestamp));

    const std::string stored = json::to_text(json::Value::object({{"group_id", group_id}}));
    return WriteEffects{stored, education_audit("education.group.created", scope.context, "{}", "education_group",
                                                group_id, json::to_text(input))};
  };
  auto answer = [&](db::Connection& connection) -> Result<EducationGroupRecord> {
    auto group = TRY(query_group(connection, group_id));
    if (!group) return refuse("Group insert failed");
    return std::move(*group);
  };
  return run_education_write<EducationGroupRecord>(db, context, request, replay, change, answer);
}

Result<EducationGroupRecord> db_education_update_group(db::Database& db, const EducationGroupUpdateInput& input,
                                                       const WriteContext& context) {
  const EducationGroupInput fields = group_fields_of(input);
  TRY(validate_group_input(fields));

  auto change = [&](WriteScope& scope) -> Result<WriteEffects> {
    db::Connection& connection = scope.connection;
    const std::string status = TRY(current_group_status(connection, input.id));
    if (status == "archived") return refuse("Archived groups cannot be edited");
    const std::string room = trimmed(input.room);
    TRY(require_active_teacher(connection, input.teacher_user_id));
    TRY(check_schedule_conflicts(connection, claim_of(fields, room, input.id)));

    const std::int64_t changed = TRY(db::conn_execute(
        connection,
        "UPDATE education_groups SET name=?1,subject=?2,education_level=?3,stream=?4,teacher_user_id=?5,"
        "teacher_name=?6,room=?7,capacity=?8,start_date=?9,end_date=?10,billing_mode=?11,fee_amount_cents=?12,"
        "updated_at=?13,version=version+1 WHERE id=?14 AND version=?15 AND status<>'archived'",
        {trimmed(input.name), trimmed(input.subject), trimmed(input.education_level), trimmed(input.stream),
         input.teacher_user_id, trimmed(input.teacher_name), room, input.capacity, input.start_date, input.end_date,
         input.billing_mode, input.fee_amount_cents, scope.timestamp, input.id, input.expected_version}));
    TRY(require_one_row(changed, kGroupConflict));
    TRY(replace_group_slots(connection, input.id, input.schedule, scope.timestamp));

    const std::string details = json::to_text(json::Value::object({{"group_id", input.id}}));
    return WriteEffects{std::string(), education_audit("education.group.updated", scope.context, details,
                                                       "education_group", input.id, json::to_text(input))};
  };
  auto answer = [&](db::Connection& connection) -> Result<EducationGroupRecord> {
    auto group = TRY(query_group(connection, input.id));
    if (!group) return refuse("Group update failed");
    return std::move(*group);
  };
  return run_education_write<EducationGroupRecord>(db, context, std::nullopt, {}, change, answer);
}

Result<std::int64_t> db_education_update_group_status(db::Database& db, const EducationGroupStatusInput& input,
                                                      const WriteContext& context) {
  const std::string to = TRY(checked_group_status(input.status));
  const IdempotentRequest request{"group.status", input.idempotency_key, request_hash(input)};
  std::int64_t version = 0;

  // An unreadable stored version answers 1, the version of a fresh group.
  auto replay = [](db::Connection&, const std::string& stored) -> Result<std::int64_t> {
    auto value = json::parse_json_value_text(stored);
    if (!value) return std::int64_t{1};
    const json::Value* member = value->get("version");
    if (!member || !member->is_integer()) return std::int64_t{1};
    return member->get_i64().value_or(1);
  };
  auto change = [&](WriteScope& scope) -> Result<WriteEffects> {
    db::Connection& connection = scope.connection;
    const std::string from = TRY(current_group_status(connection, input.group_id));
    if (!is_allowed_group_transition(from, to)) return refuse("Invalid group status transition");
    const std::int64_t changed = TRY(db::conn_execute(
        connection, "UPDATE education_groups SET status=?1,updated_at=?2,version=version+1 WHERE id=?3 AND version=?4",
        {to, scope.timestamp, input.group_id, input.expected_version}));
    TRY(require_one_row(changed, kGroupConflict));
    version = TRY(db::query_row(connection, "SELECT version FROM education_groups WHERE id=?1", {input.group_id},
                                db::read_int64));

    const std::string stored = json::to_text(json::Value::object({{"group_id", input.group_id}, {"version", version}}));
    const std::string details = json::to_text(json::Value::object({{"from", from}, {"to", to}}));
    return WriteEffects{stored, education_audit("education.group.status_changed", scope.context, details,
                                                "education_group", input.group_id, stored)};
  };
  auto answer = [&](db::Connection&) -> Result<std::int64_t> { return version; };
  return run_education_write<std::int64_t>(db, context, request, replay, change, answer);
}

}  // namespace pos::education
