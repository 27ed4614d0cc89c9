#include "education/education_schema.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "accounts/roles.hpp"
#include "base/log.hpp"
#include "db/schema_probe.hpp"
#include "db/statement.hpp"
#include "education/education_tables.hpp"
#include "education/enrollment_billing.hpp"
#include "education/identifiers.hpp"

namespace pos::education {
namespace {

// The ALTER runs only when the probe finds the column missing.
Result<void> add_column_when_missing(db::Connection& c, std::string_view table, std::string_view column,
                                     std::string_view alter_sql) {
  if (TRY(db::column_exists(c, table, column))) return {};
  TRY(db::conn_execute_no_params(c, alter_sql));
  return {};
}

Result<void> seed_teacher_role(db::Connection& c) {
  auto roles = accounts::role_catalogue();
  auto teacher = std::find_if(roles.begin(), roles.end(), [](const auto& role) { return role.key == "teacher"; });
  if (teacher == roles.end()) return {};
  TRY(db::conn_execute(c,
                       "INSERT OR IGNORE INTO roles(key,label,contribution_kind,is_system,active,sort_order) "
                       "VALUES (?1,?2,?3,1,1,?4)",
                       {teacher->key, teacher->label, teacher->contribution_kind, teacher->sort_order}));
  for (std::string_view permission : teacher->baseline) {
    TRY(db::conn_execute(c, "INSERT OR IGNORE INTO role_permission_grants(role_key,permission) VALUES (?1,?2)",
                         {"teacher", permission}));
  }
  return {};
}

// Rows written before the unique period indexes existed may share a key.
// The unique index would then fail on every start; instead the later rows
// get their own id appended to the key, so every charge is kept and the
// first one still owns its period.
constexpr const char* kSeparateDuplicatePeriods =
    "UPDATE education_charges SET billing_period_key = billing_period_key || ':dup:' || id "
    "WHERE enrollment_id IS NOT NULL AND billing_period_key IS NOT NULL AND billing_period_key <> '' "
    "AND status <> 'void' AND EXISTS (SELECT 1 FROM education_charges first WHERE "
    "first.enrollment_id = education_charges.enrollment_id AND "
    "first.billing_period_key = education_charges.billing_period_key AND first.status <> 'void' AND "
    "first.rowid < education_charges.rowid)";

constexpr const char* kSeparateDuplicateOpenings =
    "UPDATE education_charges SET billing_period_key = billing_period_key || ':dup:' || id "
    "WHERE billing_period_key LIKE 'opening:%' AND status <> 'void' AND EXISTS (SELECT 1 FROM education_charges "
    "first WHERE first.billing_period_key = education_charges.billing_period_key AND first.status <> 'void' AND "
    "first.rowid < education_charges.rowid)";

Result<void> separate_duplicates(db::Connection& c, const char* sql, const char* index_name) {
  auto changed = TRY(db::conn_execute_no_params(c, sql));
  if (changed > 0)
    log::target("app_lib::database")
        ->info("Warning: {} education charge(s) shared a billing period; their keys were made unique before "
               "creating {}",
               changed, index_name);
  return {};
}

// A monthly enrolment billed before next_charge_date existed continues one
// month after its last live charge, by the same clamped step as the charge
// run (2025-01-31 gives 2025-02-28, never 2025-03-03), and stops (NULL) when
// that month lies past the group's end. SQLite's date(...,'+1 month') would
// roll the 31st into the next month and skip a month of billing.
Result<void> backfill_next_charge_dates(db::Connection& c) {
  struct Unbilled {
    std::string enrollment_id, last_due;
    std::optional<std::string> group_end;
  };
  const auto rows = TRY(db::query_rows(
      c,
      "SELECT e.id, MAX(ch.due_date), g.end_date FROM education_enrollments e "
      "LEFT JOIN education_groups g ON g.id = e.group_id "
      "JOIN education_charges ch ON ch.enrollment_id = e.id AND ch.status <> 'void' "
      "WHERE e.billing_mode = 'monthly' AND e.status IN ('trial','active') AND "
      "(e.next_charge_date IS NULL OR e.next_charge_date = '') GROUP BY e.id, g.end_date",
      {}, [](const db::Row& r) -> Result<Unbilled> {
        return Unbilled{TRY(r.get_text(0)), TRY(r.get_text(1)), TRY(r.get_optional_text(2))};
      }));
  for (const auto& row : rows) {
    const auto last_due = parse_iso_date(row.last_due);
    if (!last_due) continue;  // an unreadable date was never billable by date
    // A missing or unreadable end date does not stop billing here; the
    // charge run reports an unreadable one by name.
    const auto group_end = parse_iso_date(row.group_end.value_or("")).value_or(std::chrono::sys_days::max());
    const auto next = next_monthly_charge_date("monthly", *last_due, group_end);
    if (!next) continue;
    TRY(db::conn_execute(c, "UPDATE education_enrollments SET next_charge_date = ?1 WHERE id = ?2",
                         {format_iso_date(*next), row.enrollment_id}));
  }
  return {};
}

}  // namespace

Result<void> migrate_education_center(db::Connection& c) {
  TRY(db::conn_execute_batch(c, sql::kCreateCoreTables));
  TRY(seed_teacher_role(c));
  TRY(db::conn_execute_batch(c, sql::kCreateImportBatches));
  TRY(migrate_education_billing_periods(c));
  TRY(migrate_education_guardian_payments(c));
  TRY(migrate_education_session_edits(c));
  // After the billing step, so that an older charges table has its
  // billing_period_key column before an index refers to it.
  TRY(separate_duplicates(c, kSeparateDuplicateOpenings, "idx_education_charges_opening_period"));
  TRY(db::conn_execute_batch(c, sql::kCreateOpeningPeriodIndex));
  return {};
}

Result<void> migrate_education_billing_periods(db::Connection& c) {
  TRY(add_column_when_missing(c, "education_charges", "billing_period_key",
                              "ALTER TABLE education_charges ADD COLUMN billing_period_key TEXT"));
  TRY(add_column_when_missing(c, "education_enrollments", "next_charge_date",
                              "ALTER TABLE education_enrollments ADD COLUMN next_charge_date TEXT"));
  TRY(db::conn_execute_no_params(
      c, "UPDATE education_charges SET billing_period_key = 'month:' || substr(due_date, 1, 7) || ':' || id "
         "WHERE (billing_period_key IS NULL OR billing_period_key = '') AND enrollment_id IN "
         "(SELECT id FROM education_enrollments WHERE billing_mode = 'monthly')"));
  TRY(db::conn_execute_no_params(
      c, "UPDATE education_charges SET billing_period_key = 'legacy:' || id "
         "WHERE (billing_period_key IS NULL OR billing_period_key = '') AND enrollment_id IS NOT NULL"));
  TRY(separate_duplicates(c, kSeparateDuplicatePeriods, "idx_education_charges_enrollment_period"));
  TRY(db::conn_execute_batch(c, sql::kCreatePeriodIndexes));
  TRY(backfill_next_charge_dates(c));
  return {};
}

Result<void> migrate_education_guardian_payments(db::Connection& c) {
  TRY(add_column_when_missing(c, "education_payments", "guardian_id",
                              "ALTER TABLE education_payments ADD COLUMN guardian_id TEXT REFERENCES "
                              "education_guardians(id)"));
  TRY(db::conn_execute_no_params(c,
                                 "CREATE INDEX IF NOT EXISTS idx_education_payments_guardian ON "
                                 "education_payments(guardian_id, created_at DESC, id DESC) WHERE guardian_id IS "
                                 "NOT NULL"));
  return {};
}

Result<void> migrate_education_pipeline(db::Connection& c) {
  TRY(add_column_when_missing(c, "education_students", "pipeline_status",
                              "ALTER TABLE education_students ADD COLUMN pipeline_status TEXT NOT NULL DEFAULT "
                              "'enrolled'"));
  TRY(add_column_when_missing(c, "education_students", "source",
                              "ALTER TABLE education_students ADD COLUMN source TEXT NOT NULL DEFAULT ''"));
  return db::conn_execute_batch(c, sql::kCreatePipelineObjects);
}

Result<void> migrate_education_session_edits(db::Connection& c) {
  return add_column_when_missing(c, "education_sessions", "cancellation_reason",
                                 "ALTER TABLE education_sessions ADD COLUMN cancellation_reason TEXT NOT NULL "
                                 "DEFAULT ''");
}

}  // namespace pos::education
