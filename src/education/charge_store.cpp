#include "education/charge_store.hpp"

#include <algorithm>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/charge_rows.hpp"
#include "education/fingerprint.hpp"
#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

namespace {

constexpr std::size_t kDescriptionMaximum = 500;
constexpr std::size_t kReasonMaximum = 500;

Result<void> require_student_billable(db::Connection& connection, std::string_view student_id) {
  auto status = TRY(db::query_optional_row(connection, "SELECT status FROM education_students WHERE id=?1",
                                           {student_id}, db::read_text));
  if (!status || (*status != "active" && *status != "paused"))
    return refuse("Student is not available for new charges");
  return {};
}

}  // namespace

Result<EducationChargeRecord> db_education_create_charge(db::Database& database,
                                                         const EducationCreateChargeInput& input,
                                                         const WriteContext& context) {
  const std::string description = TRY(require_text_field(input.description, "Charge description", kDescriptionMaximum));
  const auto due = TRY(parse_date_field(input.due_date, "Due date"));
  if (input.amount_cents < 1) return refuse("Charge amount must be positive");
  const IdempotentRequest request{"charge.create", input.idempotency_key, request_hash(input)};

  std::string charge_id;
  return run_education_write<EducationChargeRecord>(
      database, context, request,
      [](db::Connection& connection, const std::string& stored) -> Result<EducationChargeRecord> {
        auto id = read_stored_text_member(stored, "charge_id");
        if (!id) return refuse("Stored charge result is invalid");
        auto charge = TRY(query_charge_by_id(connection, *id));
        if (!charge) return refuse("Stored charge no longer exists");
        return std::move(*charge);
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        TRY(require_student_billable(scope.connection, input.student_id));
        if (input.enrollment_id) {
          auto owned = TRY(db::query_optional_row(scope.connection,
                                                  "SELECT 1 FROM education_enrollments WHERE id=?1 AND student_id=?2",
                                                  {*input.enrollment_id, input.student_id}, db::read_int64));
          if (!owned) return refuse("Enrollment does not belong to this student");
        }
        charge_id = new_prefixed_id("edu-charge", context.now);
        TRY(db::conn_execute(scope.connection,
                             "INSERT INTO education_charges(id,student_id,enrollment_id,description,due_date,"
                             "amount_cents,created_by_user_id,created_by_name,created_at,updated_at) "
                             "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?9)",
                             {charge_id, input.student_id, input.enrollment_id, description, format_iso_date(due),
                              input.amount_cents, context.user_id, context.user_name, scope.timestamp}));
        std::string stored = json::to_text(json::Value::object({{"charge_id", json::Value(charge_id)}}));
        const std::string details = json::to_text(json::Value::object({
            {"amount_cents", json::Value(input.amount_cents)},
            {"due_date", json::Value(input.due_date)},
        }));
        auto audit = education_audit("education.charge.created", context, details, "education_charge", charge_id,
                                     stored);
        return WriteEffects{std::move(stored), std::move(audit)};
      },
      [&](db::Connection& connection) -> Result<EducationChargeRecord> {
        auto charge = TRY(query_charge_by_id(connection, charge_id));
        if (!charge) return refuse("Charge insert failed");
        return std::move(*charge);
      });
}

Result<std::int64_t> db_education_void_charge(db::Database& database, const EducationVoidChargeInput& input,
                                              const WriteContext& context) {
  const std::string reason = TRY(require_text_field(input.reason, "Void reason", kReasonMaximum));
  const IdempotentRequest request{"charge.void", input.idempotency_key, request_hash(input)};

  std::int64_t version = 0;
  return run_education_write<std::int64_t>(
      database, context, request,
      stored_version_result,
      [&](WriteScope& scope) -> Result<WriteEffects> {
        struct Current {
          std::int64_t paid_cents;
          std::string status;
        };
        auto current = TRY(db::query_optional_row(
            scope.connection, "SELECT paid_cents,status FROM education_charges WHERE id=?1", {input.charge_id},
            [](const db::Row& r) -> Result<Current> { return Current{TRY(r.get_int64(0)), TRY(r.get_text(1))}; }));
        if (!current) return refuse("Charge not found");
        if (current->status == "void") return refuse("Charge is already void");
        if (current->paid_cents > 0) return refuse("Cannot void a charge with payments applied");
        TRY(require_one_row(
            TRY(db::conn_execute(scope.connection,
                                 "UPDATE education_charges SET status='void',updated_at=?1,version=version+1 "
                                 "WHERE id=?2 AND version=?3 AND status IN ('open','partially_paid') AND paid_cents=0",
                                 {scope.timestamp, input.charge_id, input.expected_version})),
            kChargeConflict));
        version = TRY(db::query_row(scope.connection, "SELECT version FROM education_charges WHERE id=?1",
                                    {input.charge_id}, db::read_int64));
        std::string stored = json::to_text(json::Value::object({
            {"charge_id", json::Value(input.charge_id)},
            {"version", json::Value(version)},
        }));
        const std::string details = json::to_text(json::Value::object({{"reason", json::Value(reason)}}));
        auto audit = education_audit("education.charge.voided", context, details, "education_charge",
                                     input.charge_id, stored);
        audit.severity = "high";
        return WriteEffects{std::move(stored), std::move(audit)};
      },
      [&](db::Connection&) -> Result<std::int64_t> { return version; });
}

namespace {

constexpr std::string_view kListJoin =
    "FROM education_charges c JOIN education_students s ON s.id=c.student_id ";
constexpr std::string_view kSearchFilter =
    "(?2='' OR s.full_name LIKE ?3 COLLATE NOCASE OR s.student_number LIKE ?3 COLLATE NOCASE)";

}  // namespace

Result<EducationChargePage> db_education_list_charges(db::Database& database,
                                                      const std::optional<std::string>& search,
                                                      const std::optional<std::string>& status,
                                                      const std::optional<std::string>& cursor_due_date,
                                                      const std::optional<std::string>& cursor_id,
                                                      std::int64_t page_size) {
  const std::string search_text(db::trim_unicode(search.value_or("")));
  const std::string status_text(db::trim_unicode(status.value_or("")));
  const std::string pattern = "%" + search_text + "%";
  const std::string after_due = cursor_due_date.value_or("");
  const std::string after_id = cursor_id.value_or("");
  const std::int64_t size = std::clamp<std::int64_t>(page_size, 1, 100);

  auto guard = TRY(database.conn());
  db::Connection& connection = *guard;
  EducationChargePage page;
  static const std::string count_sql = "SELECT COUNT(*) " + std::string(kListJoin) +
                                       "WHERE (?1='' OR c.status=?1) AND " + std::string(kSearchFilter);
  page.total_matching =
      TRY(db::query_row(connection, count_sql, {status_text, search_text, pattern}, db::read_int64));
  static const std::string balance_sql =
      "SELECT COALESCE(SUM(c.amount_cents-c.paid_cents),0) " + std::string(kListJoin) +
      "WHERE c.status IN ('open','partially_paid') AND "
      "(?1='' OR s.full_name LIKE ?2 COLLATE NOCASE OR s.student_number LIKE ?2 COLLATE NOCASE)";
  page.total_balance_cents = TRY(db::query_row(connection, balance_sql, {search_text, pattern}, db::read_int64));
  static const std::string page_sql = std::string(kChargeRecordSelect) + "WHERE (?1='' OR c.status=?1) AND " +
                                      std::string(kSearchFilter) +
                                      " AND (?4='' OR c.due_date>?4 OR (c.due_date=?4 AND c.id>?5)) "
                                      "ORDER BY c.due_date,c.id LIMIT ?6";
  page.charges = TRY(db::query_rows(connection, page_sql,
                                    {status_text, search_text, pattern, after_due, after_id, size + 1},
                                    read_charge_record_row));
  if (static_cast<std::int64_t>(page.charges.size()) > size) {
    page.charges.resize(static_cast<std::size_t>(size));
    page.next_before_due_date = page.charges.back().due_date;
    page.next_before_id = page.charges.back().id;
  }
  return page;
}

Result<std::vector<EducationChargeRecord>> db_education_list_student_charges(
    db::Database& database, std::string_view student_id, const std::optional<std::string>& status) {
  auto guard = TRY(database.conn());
  return list_charges_of_student(*guard, student_id, status.value_or(""));
}

}  // namespace pos::education
