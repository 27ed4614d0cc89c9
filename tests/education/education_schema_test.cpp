// The education centre's tables, the teacher role seed and the upgrade steps.
#include <gtest/gtest.h>

#include "db/db_test_support.hpp"
#include "db/schema_probe.hpp"
#include "education/education_schema.hpp"

namespace pos::education {
namespace {

class EducationSchema : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    exec(*g, "CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT);"
             "CREATE TABLE roles (key TEXT PRIMARY KEY, label TEXT NOT NULL, contribution_kind TEXT NOT NULL, "
             "is_system INTEGER NOT NULL DEFAULT 0, active INTEGER NOT NULL DEFAULT 1, sort_order INTEGER NOT NULL "
             "DEFAULT 0);"
             "CREATE TABLE role_permission_grants (role_key TEXT NOT NULL, permission TEXT NOT NULL, "
             "PRIMARY KEY (role_key, permission))");
  }
  void run(Result<void> (*step)(db::Connection&)) {
    auto g = guard();
    auto done = step(*g);
    ASSERT_TRUE(done) << done.error().message;
  }
  std::string schema_text() {
    return text("SELECT group_concat(name || ':' || COALESCE(sql,''), '\n') FROM "
                "(SELECT name, sql FROM sqlite_master ORDER BY name)");
  }
};

TEST_F(EducationSchema, CreatesTablesSeedsTeacherAndRerunsHarmlessly) {
  {
    auto g = guard();
    exec(*g, "INSERT INTO roles (key, label, contribution_kind) VALUES ('teacher', 'Tutor', 'custom')");
  }
  run(migrate_education_center);
  run(migrate_education_pipeline);
  const std::string first = schema_text();
  run(migrate_education_center);
  for (auto step : {migrate_education_billing_periods, migrate_education_guardian_payments,
                    migrate_education_pipeline, migrate_education_session_edits})
    run(step);
  EXPECT_EQ(schema_text(), first);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name LIKE 'education_%'"), 15);
  // An existing role row keeps its values; the six keys are granted once.
  EXPECT_EQ(text("SELECT label FROM roles WHERE key='teacher'"), "Tutor");
  EXPECT_EQ(count("SELECT COUNT(*) FROM role_permission_grants WHERE role_key='teacher'"), 6);
  auto g = guard();
  EXPECT_TRUE(db::column_exists(*g, "education_payments", "guardian_id").value_or(false));
  EXPECT_TRUE(db::column_exists(*g, "education_students", "pipeline_status").value_or(false));
  EXPECT_TRUE(db::index_exists(*g, "idx_education_charges_enrollment_period").value_or(false));
}

// Charges and enrolments of an older release: no billing period column yet,
// and two live charges of one enrolment that came to share a key.
constexpr const char* kOlderBilling =
    "CREATE TABLE education_enrollments (id TEXT PRIMARY KEY, student_id TEXT NOT NULL, group_id TEXT NOT NULL, "
    "start_date TEXT NOT NULL, end_date TEXT, billing_mode TEXT NOT NULL, agreed_fee_cents INTEGER NOT NULL, "
    "discount_cents INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'active', created_by_user_id INTEGER, "
    "created_by_name TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, version INTEGER NOT NULL "
    "DEFAULT 1);"
    "CREATE TABLE education_charges (id TEXT PRIMARY KEY, student_id TEXT NOT NULL, enrollment_id TEXT, "
    "description TEXT NOT NULL, due_date TEXT NOT NULL, amount_cents INTEGER NOT NULL, paid_cents INTEGER NOT NULL "
    "DEFAULT 0, status TEXT NOT NULL DEFAULT 'open', created_by_user_id INTEGER, created_by_name TEXT NOT NULL, "
    "created_at TEXT NOT NULL, updated_at TEXT NOT NULL, version INTEGER NOT NULL DEFAULT 1);"
    "INSERT INTO education_enrollments (id, student_id, group_id, start_date, billing_mode, agreed_fee_cents, "
    "status, created_by_name, created_at, updated_at) VALUES "
    "('m', 's', 'g', '2024-09-01', 'monthly', 100, 'active', 'n', 't', 't'), "
    "('v', 's', 'g2', '2024-09-01', 'monthly', 100, 'active', 'n', 't', 't'), "
    "('p', 's', 'g3', '2024-09-01', 'package', 100, 'active', 'n', 't', 't');"
    "INSERT INTO education_charges (id, student_id, enrollment_id, description, due_date, amount_cents, status, "
    "created_by_name, created_at, updated_at) VALUES "
    "('X', 's', 'm', 'd', '2024-09-05', 100, 'open', 'n', 't', 't'), "
    "('Y', 's', 'm', 'd', '2024-10-05', 100, 'paid', 'n', 't', 't'), "
    "('V', 's', 'v', 'd', '2024-09-05', 100, 'void', 'n', 't', 't'), "
    "('P', 's', 'p', 'd', '2024-09-05', 100, 'open', 'n', 't', 't'), "
    "('N', 's', NULL, 'd', '2024-09-05', 100, 'open', 'n', 't', 't');";

TEST_F(EducationSchema, BillingStepBackfillsOlderChargesAndEnrolments) {
  {
    auto g = guard();
    exec(*g, kOlderBilling);
  }
  run(migrate_education_center);
  EXPECT_EQ(text("SELECT billing_period_key FROM education_charges WHERE id='X'"), "month:2024-09:X");
  EXPECT_EQ(text("SELECT billing_period_key FROM education_charges WHERE id='P'"), "legacy:P");
  EXPECT_EQ(count("SELECT COUNT(*) FROM education_charges WHERE id='N' AND billing_period_key IS NULL"), 1);
  EXPECT_EQ(text("SELECT next_charge_date FROM education_enrollments WHERE id='m'"), "2024-11-05");
  EXPECT_EQ(count("SELECT COUNT(*) FROM education_enrollments WHERE id='v' AND next_charge_date IS NULL"), 1);
}

TEST_F(EducationSchema, SharedBillingPeriodsDoNotStopTheUniqueIndex) {
  {
    auto g = guard();
    exec(*g, kOlderBilling);
    exec(*g, "ALTER TABLE education_charges ADD COLUMN billing_period_key TEXT;"
             "UPDATE education_charges SET billing_period_key='month:2024-09' WHERE id IN ('X','Y');"
             "UPDATE education_charges SET billing_period_key='opening:s', enrollment_id=NULL WHERE id IN ('P','N')");
  }
  run(migrate_education_center);
  EXPECT_EQ(count("SELECT COUNT(*) FROM education_charges"), 5);
  EXPECT_EQ(text("SELECT billing_period_key FROM education_charges WHERE id='X'"), "month:2024-09");
  EXPECT_EQ(text("SELECT billing_period_key FROM education_charges WHERE id='Y'"), "month:2024-09:dup:Y");
  EXPECT_EQ(text("SELECT billing_period_key FROM education_charges WHERE id='N'"), "opening:s:dup:N");
  auto g = guard();
  EXPECT_TRUE(db::index_exists(*g, "idx_education_charges_opening_period").value_or(false));
}

}  // namespace
}  // namespace pos::education
