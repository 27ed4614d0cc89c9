// The students screen of a centre with 50,000 students: a page of 50 with a
// search, through the list operation, beside the very statements it runs
// (caught with SQLite's trace, values written in) run by hand on the same
// connection with the SQLite C API. Then a 120-day session generation for
// 300 groups of two weekly slots beside a prepared INSERT OR IGNORE of the
// same rows in one transaction. Each figure is the median of 5 runs after one
// warm-up; the ratio is operation / plain SQL.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "education/session_generation.hpp"
#include "education/student_store.hpp"
#include "plain_sql.hpp"

namespace {

using namespace pos;
using namespace pos::bench;

constexpr std::int64_t kStudents = 50'000;

// Students "Student <n>" (every seventh "Amina <n>"), numbers STU-<n>, phones
// 06<n>, spread over 50,000 update times; one guardian per two students as
// primary, an open charge on every third, an enrolment on every fourth.
void seed(db::Connection& c) {
  const std::string n = std::to_string(kStudents);
  const std::string sql =
      "BEGIN IMMEDIATE;"
      "INSERT INTO education_groups(id,name,subject,education_level,capacity,start_date,end_date,billing_mode,"
      "fee_amount_cents,created_by_name,created_at,updated_at) VALUES ('g','G','M','L',100000,'2025-01-01',"
      "'2025-12-31','monthly',100,'n','t','t');"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + n + ") "
      "INSERT INTO education_students(id,student_number,full_name,education_level,phone,status,pipeline_status,"
      "created_by_name,created_at,updated_at) SELECT printf('edu-student-%06d',i), printf('STU-%06d',i), "
      "CASE WHEN i%7=0 THEN 'Amina ' ELSE 'Student ' END || i, 'Terminale', printf('06%08d',i), "
      "CASE WHEN i%10=0 THEN 'paused' ELSE 'active' END, 'enrolled', 'n', "
      "strftime('%Y-%m-%dT%H:%M:%S+00:00','2025-01-01','+' || (i*60) || ' seconds'), "
      "strftime('%Y-%m-%dT%H:%M:%S+00:00','2025-01-01','+' || (i*60) || ' seconds') FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + n + "/2) "
      "INSERT INTO education_guardians(id,full_name,relationship,phone,created_at,updated_at) "
      "SELECT printf('edu-guardian-%06d',i), 'Parent ' || i, 'mother', printf('07%08d',i), 't', 't' FROM n;"
      "INSERT INTO education_student_guardians(student_id,guardian_id,is_primary,receives_financial_notices,"
      "created_at) SELECT id, printf('edu-guardian-%06d',(rowid+1)/2), 1, 1, 't' FROM education_students;"
      "INSERT INTO education_charges(id,student_id,description,due_date,amount_cents,status,created_by_name,"
      "created_at,updated_at) SELECT 'c-' || rowid, id, 'Fee', '2025-02-05', 20000, 'open', 'n', 't', 't' "
      "FROM education_students WHERE rowid%3=0;"
      "INSERT INTO education_enrollments(id,student_id,group_id,start_date,billing_mode,agreed_fee_cents,"
      "created_by_name,created_at,updated_at) SELECT 'e-' || rowid, id, 'g', '2025-01-01', 'monthly', 100, 'n', "
      "'t', 't' FROM education_students WHERE rowid%4=0;"
      "COMMIT;";
  must(db::conn_execute_batch(c, sql), "seed");
}

// One page of 50 for `search` (and `status`), beside its statements run bare.
void page_figure(db::Database& database, const std::string& search, const std::string& label,
                 const std::string& status = "") {
  std::size_t rows = 0;
  std::int64_t total = 0;
  auto operation = [&] {
    auto page = must(education::db_education_list_students(database, search, status, "", std::nullopt, std::nullopt, 50),
                     "list");
    rows = page.students.size();
    total = page.total_matching;
  };
  const auto statements = statements_of(database, operation);
  const auto prepared = prepare_all(database, statements);
  auto plain = [&] {
    auto guard = must(database.conn(), "lock");
    run_plain(prepared);
  };
  report(label, medians(operation, plain),
         std::to_string(rows) + " rows of " + std::to_string(total) + ", " + std::to_string(statements.size()) +
             " statements");
}

// 300 active groups of two weekly slots each (Monday and Thursday mornings,
// rooms and teachers apart), all running through the window.
void seed_groups(db::Connection& c) {
  const std::string sql =
      "BEGIN IMMEDIATE;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300) "
      "INSERT INTO education_groups(id,name,subject,education_level,teacher_name,room,capacity,start_date,end_date,"
      "billing_mode,fee_amount_cents,status,created_by_name,created_at,updated_at) SELECT printf('edu-group-%03d',i), "
      "'Group ' || i, 'Maths', 'Terminale', 'Teacher ' || i, 'Room ' || i, 20, '2025-01-01', '2025-12-31', "
      "'monthly', 20000, 'active', 'n', 't', 't' FROM n;"
      "INSERT INTO education_group_schedule_slots(id,group_id,weekday,start_time,end_time,created_at) "
      "SELECT id || '-a', id, 1, '09:00', '10:30', 't' FROM education_groups WHERE id LIKE 'edu-group-%';"
      "INSERT INTO education_group_schedule_slots(id,group_id,weekday,start_time,end_time,created_at) "
      "SELECT id || '-b', id, 4, '14:00', '15:30', 't' FROM education_groups WHERE id LIKE 'edu-group-%';"
      "COMMIT;";
  must(db::conn_execute_batch(c, sql), "seed groups");
}

struct SessionRow {
  std::string id, group_id, slot_id, date, start, end, teacher_name, room;
};

// A 120-day generation through the operation beside a prepared INSERT OR
// IGNORE of the same rows in one transaction; each run starts from no sessions.
void generation_figure(db::Database& database) {
  {
    auto guard = must(database.conn(), "lock");
    seed_groups(*guard);
  }
  auto clear = [&] {
    auto guard = must(database.conn(), "lock");
    must(db::conn_execute_batch(*guard, "DELETE FROM education_sessions;"
                                        "DELETE FROM education_idempotency_operations WHERE operation_kind="
                                        "'sessions.generate'"),
         "clear");
  };
  int run = 0;
  std::int64_t made = 0;
  const education::WriteContext context{std::nullopt, "Bench", std::chrono::system_clock::now()};
  auto operation = [&] {
    made = must(education::db_education_generate_sessions(database, "2025-02-03", "2025-06-02",
                                                          "gen-" + std::to_string(run++), context),
                "generate");
  };
  clear();
  operation();
  std::vector<SessionRow> rows;
  {
    auto guard = must(database.conn(), "lock");
    rows = must(db::query_rows(*guard,
                               "SELECT id,group_id,schedule_slot_id,session_date,start_time,end_time,teacher_name,"
                               "room FROM education_sessions ORDER BY rowid",
                               {},
                               [](const db::Row& r) -> Result<SessionRow> {
                                 return SessionRow{TRY(r.get_text(0)), TRY(r.get_text(1)), TRY(r.get_text(2)),
                                                   TRY(r.get_text(3)), TRY(r.get_text(4)), TRY(r.get_text(5)),
                                                   TRY(r.get_text(6)), TRY(r.get_text(7))};
                               }),
                "read back");
  }
  const std::string stamp = "2025-02-01T08:00:00+00:00";
  auto plain = [&] {
    auto guard = must(database.conn(), "lock");
    sqlite3* db = guard->handle();
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
    RawStatement insert(db,
                        "INSERT OR IGNORE INTO education_sessions(id,group_id,schedule_slot_id,session_date,"
                        "start_time,end_time,teacher_user_id,teacher_name,room,created_at,updated_at) "
                        "VALUES (?1,?2,?3,?4,?5,?6,NULL,?7,?8,?9,?9)");
    for (const auto& row : rows) {
      auto* s = insert.run({row.id, row.group_id, row.slot_id, row.date, row.start, row.end, row.teacher_name,
                            row.room, stamp});
      if (sqlite3_step(s) != SQLITE_DONE) die(sqlite3_errmsg(db));
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
  };
  std::vector<double> a, b;
  for (int i = 0; i < kRuns + 1; ++i) {
    clear();
    const double op = millis_of(operation);
    clear();
    const double bare = millis_of(plain);
    if (i == 0) continue;  // warm-up
    a.push_back(op);
    b.push_back(bare);
  }
  std::ranges::sort(a);
  std::ranges::sort(b);
  report("120-day generation, 300 groups x 2 slots", {a[kRuns / 2], b[kRuns / 2]},
         std::to_string(made) + " sessions, " + std::to_string(rows.size()) + " rows bare");
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::warn);
  TempStore store("education-people-bench");
  db::Database database = store.open();
  {
    auto guard = must(database.conn(), "lock");
    seed(*guard);
  }
  page_figure(database, "amina 1", "students page, search \"amina 1\"");
  page_figure(database, "06000", "students page, search \"06000\"");
  page_figure(database, "", "students page, no search");
  page_figure(database, "", "students page, status \"active\"", "active");
  generation_figure(database);
  return 0;
}
