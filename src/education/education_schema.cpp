#include "education/education_schema.hpp"

#include <algorithm>

#include "accounts/roles.hpp"
#include "base/log.hpp"
#include "db/schema_probe.hpp"
#include "db/statement.hpp"
#include "education/education_tables.hpp"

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
  TRY(db::conn_execute_no_params(
      c, "UPDATE education_enrollments SET next_charge_date = (SELECT date(MAX(ch.due_date), '+1 month') "
         "FROM education_charges ch WHERE ch.enrollment_id = education_enrollments.id AND ch.status <> 'void') "
         "WHERE billing_mode = 'monthly' AND status IN ('trial','active') AND "
         "(next_charge_date IS NULL OR next_charge_date = '') AND EXISTS (SELECT 1 FROM education_charges ch "
         "WHERE ch.enrollment_id = education_enrollments.id AND ch.status <> 'void')"));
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
