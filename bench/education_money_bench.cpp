// The money side of the education centre beside plain SQL on the same
// connection. A charge run over 5,000 monthly enrolments (one period each)
// beside 5,000 prepared INSERTs and 5,000 UPDATEs of the same rows in one
// transaction; a family statement (4 students, 2,000 charges, 1,000
// payments) beside the very SELECTs and SUMs it runs, caught with SQLite's
// statement trace and run by hand on the raw handle. Each figure is the
// median of 5 runs after one warm-up; the ratio is operation / plain SQL.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "education/charge_run.hpp"
#include "education/statement.hpp"
#include "plain_sql.hpp"

namespace {

using namespace pos;
using namespace pos::bench;

constexpr std::int64_t kMonthlyEnrollments = 5'000;

// One long group and 5,000 students, each with an active monthly enrolment
// whose next charge falls on 2025-03-05.
void seed_monthly(db::Connection& c) {
  const std::string n = std::to_string(kMonthlyEnrollments);
  const std::string sql =
      "BEGIN IMMEDIATE;"
      "INSERT INTO education_groups(id,name,subject,education_level,capacity,start_date,end_date,billing_mode,"
      "fee_amount_cents,created_by_name,created_at,updated_at) VALUES ('run-group','Run group','Maths','Terminale',"
      "100000,'2025-01-01','2025-12-31','monthly',20000,'n','t','t');"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + n + ") "
      "INSERT INTO education_students(id,student_number,full_name,education_level,status,pipeline_status,"
      "created_by_name,created_at,updated_at) SELECT printf('run-student-%05d',i), printf('RUN-%05d',i), "
      "'Run student ' || i, 'Terminale', 'active', 'enrolled', 'n', 't', 't' FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + n + ") "
      "INSERT INTO education_enrollments(id,student_id,group_id,start_date,billing_mode,agreed_fee_cents,"
      "discount_cents,status,next_charge_date,created_by_name,created_at,updated_at) "
      "SELECT printf('run-enrollment-%05d',i), printf('run-student-%05d',i), 'run-group', '2025-01-01', 'monthly', "
      "20000, 1000, 'active', '2025-03-05', 'n', 't', 't' FROM n;"
      "COMMIT;";
  must(db::conn_execute_batch(c, sql), "seed monthly");
}

void reset_monthly(db::Database& database) {
  auto guard = must(database.conn(), "lock");
  must(db::conn_execute_batch(*guard,
                              "DELETE FROM education_charges WHERE enrollment_id LIKE 'run-enrollment-%';"
                              "UPDATE education_enrollments SET next_charge_date='2025-03-05', version=1 "
                              "WHERE id LIKE 'run-enrollment-%';"
                              "DELETE FROM education_idempotency_operations WHERE operation_kind='charges.generate';"),
       "reset monthly");
}

void charge_run_figure(db::Database& database) {
  {
    auto guard = must(database.conn(), "lock");
    seed_monthly(*guard);
  }
  int run = 0;
  std::int64_t created = 0;
  const education::WriteContext context{std::nullopt, "Bench", std::chrono::system_clock::now()};
  auto operation = [&] {
    education::EducationChargeRunInput input{"2025-03-10", false, "run-" + std::to_string(run++)};
    created = must(education::db_education_run_charge_generation(database, input, context), "run").created_count;
  };
  const std::string stamp = "2025-03-10T08:00:00+00:00";
  auto plain = [&] {
    auto guard = must(database.conn(), "lock");
    sqlite3* db = guard->handle();
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
    RawStatement insert(db,
                        "INSERT INTO education_charges(id,student_id,enrollment_id,description,due_date,"
                        "amount_cents,billing_period_key,created_by_user_id,created_by_name,created_at,updated_at) "
                        "VALUES (?1,?2,?3,?4,?5,?6,?7,NULL,?8,?9,?9)");
    RawStatement update(db,
                        "UPDATE education_enrollments SET next_charge_date=?1, updated_at=?2, version=version+1 "
                        "WHERE id=?3");
    char id[40];
    for (std::int64_t i = 1; i <= kMonthlyEnrollments; ++i) {
      std::snprintf(id, sizeof id, "%05lld", static_cast<long long>(i));
      const std::string suffix(id);
      auto* s = insert.run({"plain-charge-" + suffix, "run-student-" + suffix, "run-enrollment-" + suffix,
                            std::string("Monthly course fee - 2025-03"), std::string("2025-03-05"),
                            std::int64_t{19000}, std::string("month:2025-03"), std::string("Bench"), stamp});
      if (sqlite3_step(s) != SQLITE_DONE) die(sqlite3_errmsg(db));
      auto* u = update.run({std::string("2025-04-05"), stamp, "run-enrollment-" + suffix});
      if (sqlite3_step(u) != SQLITE_DONE) die(sqlite3_errmsg(db));
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
  };
  std::vector<double> a, b;
  for (int i = 0; i < kRuns + 1; ++i) {
    reset_monthly(database);
    const double op = millis_of(operation);
    reset_monthly(database);
    const double bare = millis_of(plain);
    if (i == 0) continue;  // warm-up
    a.push_back(op);
    b.push_back(bare);
  }
  std::ranges::sort(a);
  std::ranges::sort(b);
  report("charge run, 5,000 monthly enrolments", {a[kRuns / 2], b[kRuns / 2]},
         std::to_string(created) + " charges created");
}


constexpr std::int64_t kFamilyCharges = 2'000;
constexpr std::int64_t kFamilyPayments = 1'000;

// One guardian with four students (the first as its primary student), their
// 2,000 charges of every status and 1,000 payments, posted and reversed.
void seed_family(db::Connection& c) {
  const std::string charges = std::to_string(kFamilyCharges);
  const std::string payments = std::to_string(kFamilyPayments);
  const std::string sql =
      "BEGIN IMMEDIATE;"
      "INSERT INTO education_guardians(id,full_name,relationship,phone,created_at,updated_at) "
      "VALUES ('fam-guardian','Family Guardian','Mother','0600','t','t');"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<4) "
      "INSERT INTO education_students(id,student_number,full_name,education_level,status,pipeline_status,"
      "created_by_name,created_at,updated_at) SELECT 'fam-student-'||i, 'FAM-'||i, 'Family child '||i, "
      "'Terminale', 'active', 'enrolled', 'n', 't', 't' FROM n;"
      "INSERT INTO education_student_guardians(student_id,guardian_id,is_primary,created_at) "
      "SELECT id,'fam-guardian',1,'t' FROM education_students WHERE id LIKE 'fam-student-%';"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + charges + ") "
      "INSERT INTO education_charges(id,student_id,description,due_date,amount_cents,paid_cents,status,"
      "created_by_name,created_at,updated_at) SELECT printf('fam-charge-%05d',i), 'fam-student-'||(1+i%4), "
      "'Monthly course fee', date('2024-01-01','+'||(i%700)||' day'), 20000, "
      "CASE i%4 WHEN 1 THEN 5000 WHEN 2 THEN 20000 ELSE 0 END, "
      "CASE i%4 WHEN 0 THEN 'open' WHEN 1 THEN 'partially_paid' WHEN 2 THEN 'paid' ELSE 'void' END, "
      "'n', 't', 't' FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + payments + ") "
      "INSERT INTO education_payments(id,receipt_number,student_id,amount_cents,allocated_cents,payment_method,"
      "status,received_by_name,created_at) SELECT printf('fam-payment-%05d',i), printf('EDU-2025-%06d',i), "
      "'fam-student-'||(1+i%4), 25000, 20000, 'cash', CASE WHEN i%10=0 THEN 'reversed' ELSE 'posted' END, 'n', "
      "printf('2025-%02d-%02dT10:00:00+00:00', 1+i%12, 1+i%28) FROM n;"
      "COMMIT;";
  must(db::conn_execute_batch(c, sql), "seed family");
}

void statement_figure(db::Database& database) {
  {
    auto guard = must(database.conn(), "lock");
    seed_family(*guard);
  }
  const auto now = std::chrono::system_clock::now();
  education::EducationFamilyStatement statement;
  auto operation = [&] {
    statement = must(education::db_education_get_account_statement(database, "fam-student-1", true, now), "statement");
  };
  const auto statements = statements_of(database, operation);
  const auto prepared = prepare_all(database, statements);
  std::size_t cells = 0;
  auto plain = [&] {
    auto guard = must(database.conn(), "lock");
    cells = run_plain(prepared);
  };
  report("family statement, 2,000 charges", medians(operation, plain),
         std::to_string(statement.students.size()) + " students, " + std::to_string(statement.charges.size()) +
             " charges and " + std::to_string(statement.payments.size()) + " payments listed, " +
             std::to_string(statements.size()) + " statements");
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::warn);
  TempStore store("education-money-bench");
  db::Database database = store.open();
  charge_run_figure(database);
  statement_figure(database);
  return 0;
}
