#include "education/wait_list_store.hpp"

#include <algorithm>
#include <array>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/enrollment_placement.hpp"
#include "education/fingerprint.hpp"
#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

namespace {

constexpr std::string_view kWaitlistSelect =
    "SELECT w.id,w.group_id,g.name,w.student_id,st.full_name,st.student_number,w.status,w.preferred_start_date,"
    "w.billing_mode,w.agreed_fee_cents,w.discount_cents,w.notes,w.converted_enrollment_id,"
    "w.created_at,w.updated_at,w.version FROM education_waitlist_entries w "
    "JOIN education_groups g ON g.id=w.group_id JOIN education_students st ON st.id=w.student_id ";

Result<EducationWaitlistRecord> read_waitlist_row(const db::Row& row) {
  EducationWaitlistRecord r;
  r.id = TRY(row.get_text(0));
  r.group_id = TRY(row.get_text(1));
  r.group_name = TRY(row.get_text(2));
  r.student_id = TRY(row.get_text(3));
  r.student_name = TRY(row.get_text(4));
  r.student_number = TRY(row.get_text(5));
  r.status = TRY(row.get_text(6));
  r.preferred_start_date = TRY(row.get_text(7));
  r.billing_mode = TRY(row.get_text(8));
  r.agreed_fee_cents = TRY(row.get_int64(9));
  r.discount_cents = TRY(row.get_int64(10));
  r.notes = TRY(row.get_text(11));
  r.converted_enrollment_id = TRY(row.get_optional_text(12));
  r.created_at = TRY(row.get_text(13));
  r.updated_at = TRY(row.get_text(14));
  r.version = TRY(row.get_int64(15));
  return r;
}

constexpr std::array<std::string_view, 4> kRequestable = {"waiting", "offered", "declined", "cancelled"};

struct Transition {
  std::string_view from;
  std::string_view to;
};
constexpr Transition kTransitions[] = {
    {"waiting", "offered"}, {"waiting", "declined"}, {"waiting", "cancelled"},
    {"offered", "waiting"}, {"offered", "declined"}, {"offered", "cancelled"},
};

// The replay of both writes: the entry named by the stored result, as it is now.
Result<EducationWaitlistRecord> replay_entry(db::Connection& connection, const std::string& stored,
                                             std::string_view invalid_message) {
  auto id = read_stored_text_member(stored, "waitlist_id");
  if (!id) return refuse(invalid_message);
  auto entry = TRY(get_waitlist_entry(connection, *id));
  if (!entry) return refuse("Stored waitlist no longer exists");
  return std::move(*entry);
}

}  // namespace

bool is_allowed_waitlist_transition(std::string_view from, std::string_view to) {
  return std::any_of(std::begin(kTransitions), std::end(kTransitions),
                     [&](const Transition& t) { return t.from == from && t.to == to; });
}

Result<std::optional<EducationWaitlistRecord>> get_waitlist_entry(db::Connection& connection,
                                                                  std::string_view waitlist_id) {
  return db::query_optional_row(connection, std::string(kWaitlistSelect) + "WHERE w.id=?1", {waitlist_id},
                                read_waitlist_row);
}

Result<std::vector<EducationWaitlistRecord>> query_waitlist(db::Connection& connection,
                                                            const std::optional<std::string>& group_id,
                                                            const std::optional<std::string>& status) {
  // An absent filter is the empty text, never NULL, so "?1=''" matches it.
  const std::string group = group_id ? std::string(db::trim_unicode(*group_id)) : std::string();
  const std::string wanted = status ? std::string(db::trim_unicode(*status)) : std::string();
  return db::query_rows(connection,
                        std::string(kWaitlistSelect) +
                            "WHERE (?1='' OR w.group_id=?1) AND (?2='' OR w.status=?2) "
                            "ORDER BY w.created_at ASC, w.id ASC LIMIT 500",
                        {group, wanted}, read_waitlist_row);
}

Result<std::vector<EducationWaitlistRecord>> db_education_list_waitlist(db::Database& database,
                                                                        const std::optional<std::string>& group_id,
                                                                        const std::optional<std::string>& status) {
  auto guard = TRY(database.conn());
  return query_waitlist(*guard, group_id, status);
}

Result<EducationWaitlistRecord> db_education_add_to_waitlist(db::Database& database,
                                                             const EducationWaitlistInput& input,
                                                             const WriteContext& context) {
  TRY(parse_date_field(input.preferred_start_date, "Preferred start date"));
  if (!is_billing_mode(input.billing_mode)) return refuse("Unsupported billing mode");
  if (input.agreed_fee_cents < 0 || input.discount_cents < 0 || input.discount_cents > input.agreed_fee_cents)
    return refuse("Invalid waitlist fee or discount");
  const std::string notes = TRY(limit_text_field(input.notes, "Notes", 2000));
  const IdempotentRequest request{"waitlist.add", input.idempotency_key, request_hash(input)};

  std::string waitlist_id;
  return run_education_write<EducationWaitlistRecord>(
      database, context, request,
      [](db::Connection& connection, const std::string& stored) {
        return replay_entry(connection, stored, "Stored waitlist result is invalid");
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        db::Connection& connection = scope.connection;
        TRY(require_student_available(connection, input.student_id, "Student is not available for waitlist"));
        auto group_status = TRY(db::query_optional_row(connection, "SELECT status FROM education_groups WHERE id=?1",
                                                       {input.group_id}, db::read_text));
        if (!group_status) return refuse("Group not found");
        if (*group_status != "draft" && *group_status != "active") return refuse("Group is not open for waitlist");
        auto enrolled = TRY(db::query_optional_row(
            connection,
            "SELECT 1 FROM education_enrollments WHERE student_id=?1 AND group_id=?2 AND "
            "status IN ('trial','active','paused') LIMIT 1",
            {input.student_id, input.group_id}, db::read_int64));
        if (enrolled) return refuse("Student is already enrolled in this group");

        waitlist_id = new_prefixed_id("edu-waitlist", context.now);
        auto inserted = db::conn_execute(
            connection,
            "INSERT INTO education_waitlist_entries(id,group_id,student_id,status,preferred_start_date,billing_mode,"
            "agreed_fee_cents,discount_cents,notes,created_by_user_id,created_by_name,created_at,updated_at) "
            "VALUES (?1,?2,?3,'waiting',?4,?5,?6,?7,?8,?9,?10,?11,?11)",
            {waitlist_id, input.group_id, input.student_id, input.preferred_start_date, input.billing_mode,
             input.agreed_fee_cents, input.discount_cents, notes, context.user_id, context.user_name,
             scope.timestamp});
        if (!inserted) {
          if (db::is_constraint_violation(inserted.error())) return refuse("Student is already on this group waitlist");
          return std::unexpected(inserted.error());
        }
        TRY(db::conn_execute(connection,
                             "UPDATE education_students SET pipeline_status='waitlisted',updated_at=?1,"
                             "version=version+1 WHERE id=?2 AND pipeline_status NOT IN ('enrolled','lost')",
                             {scope.timestamp, input.student_id}));

        std::string stored = json::to_text(json::Value::object({{"waitlist_id", json::Value(waitlist_id)}}));
        const std::string details = json::to_text(json::Value::object({
            {"group_id", json::Value(input.group_id)},
            {"student_id", json::Value(input.student_id)},
        }));
        auto audit = education_audit("education.waitlist.added", context, details, "education_waitlist", waitlist_id,
                                     stored);
        return WriteEffects{std::move(stored), std::move(audit)};
      },
      [&](db::Connection& connection) -> Result<EducationWaitlistRecord> {
        auto entry = TRY(get_waitlist_entry(connection, waitlist_id));
        if (!entry) return refuse("Waitlist insert failed");
        return std::move(*entry);
      });
}

Result<EducationWaitlistRecord> db_education_update_waitlist_status(db::Database& database,
                                                                    const EducationWaitlistStatusInput& input,
                                                                    const WriteContext& context) {
  const std::string status = TRY(require_text_field(input.status, "Status", 40));
  if (std::find(kRequestable.begin(), kRequestable.end(), status) == kRequestable.end())
    return refuse("Unsupported waitlist status");
  const IdempotentRequest request{"waitlist.status", input.idempotency_key, request_hash(input)};

  return run_education_write<EducationWaitlistRecord>(
      database, context, request,
      [](db::Connection& connection, const std::string& stored) {
        return replay_entry(connection, stored, "Stored waitlist status result is invalid");
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        db::Connection& connection = scope.connection;
        struct Entry {
          std::string status, student_id;
        };
        auto entry = TRY(db::query_optional_row(
            connection, "SELECT status, student_id FROM education_waitlist_entries WHERE id=?1", {input.waitlist_id},
            [](const db::Row& row) -> Result<Entry> { return Entry{TRY(row.get_text(0)), TRY(row.get_text(1))}; }));
        if (!entry) return refuse("Waitlist entry not found");
        if (!is_allowed_waitlist_transition(entry->status, status)) return refuse("Invalid waitlist status transition");
        TRY(require_one_row(
            TRY(db::conn_execute(connection,
                                 "UPDATE education_waitlist_entries SET status=?1,updated_at=?2,version=version+1 "
                                 "WHERE id=?3 AND version=?4",
                                 {status, scope.timestamp, input.waitlist_id, input.expected_version})),
            kWaitlistConflict));
        if (status == "declined" || status == "cancelled") {
          TRY(db::conn_execute(
              connection,
              "UPDATE education_students SET pipeline_status='lead',updated_at=?1,version=version+1 "
              "WHERE id=?2 AND pipeline_status='waitlisted' "
              "AND NOT EXISTS (SELECT 1 FROM education_waitlist_entries w WHERE w.student_id=?2 AND "
              "w.status IN ('waiting','offered') AND w.id<>?3) "
              "AND NOT EXISTS (SELECT 1 FROM education_enrollments e WHERE e.student_id=?2 AND "
              "e.status IN ('trial','active','paused'))",
              {scope.timestamp, entry->student_id, input.waitlist_id}));
        }

        std::string stored = json::to_text(json::Value::object({
            {"status", json::Value(status)},
            {"waitlist_id", json::Value(input.waitlist_id)},
        }));
        const std::string details = json::to_text(json::Value::object({
            {"from", json::Value(entry->status)},
            {"to", json::Value(status)},
        }));
        auto audit = education_audit("education.waitlist.status_changed", context, details, "education_waitlist",
                                     input.waitlist_id, stored);
        return WriteEffects{std::move(stored), std::move(audit)};
      },
      [&](db::Connection& connection) -> Result<EducationWaitlistRecord> {
        auto entry = TRY(get_waitlist_entry(connection, input.waitlist_id));
        if (!entry) return refuse("Waitlist status update failed");
        return std::move(*entry);
      });
}

}  // namespace pos::education
