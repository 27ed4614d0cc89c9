// The money side of the education centre beside plain SQL on the same
// connection. A charge run over 5,000 monthly enrolments (one period each)
// beside 5,000 prepared INSERTs and 5,000 UPDATEs of the same rows in one
// transaction. Each figure is the median of 5 runs after one warm-up; the
// ratio is operation / plain SQL.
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

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::warn);
  TempStore store("education-money-bench");
  db::Database database = store.open();
  charge_run_figure(database);
  return 0;
}
