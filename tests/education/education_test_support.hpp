// The fixture of the education tests: the real store schema in a temp file,
// a pinned clock, UTC as the local zone, a signed-in staff member as the
// actor of every write, and plain-SQL seeding of users, students and groups.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/result.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"
#include "education/identifiers.hpp"
#include "education/write_frame.hpp"
#include "schema/init_schema.hpp"
#include "support/temp_dir.hpp"

namespace pos::test {

// The text a failed result carries, or "<ok>"; refusals of the module read
// "Invalid parameter name: " + message.
template <class T>
std::string failure_of(const Result<T>& result) {
  return result ? std::string("<ok>") : result.error().message;
}
inline std::string refusal(std::string_view message) { return "Invalid parameter name: " + std::string(message); }

class EducationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_local_zone("UTC");
    auto opened = db::open_store_database(dir_.path() / "store.db");
    ASSERT_TRUE(opened) << opened.error().message;
    db_ = std::make_unique<db::Database>(std::move(*opened));
    user_id_ = seed_user(user_name_, "admin");
  }

  db::Database& database() { return *db_; }

  // The actor of a write at the pinned moment.
  education::WriteContext actor() const { return education::WriteContext{user_id_, user_name_, now_}; }
  // 2025-03-04T09:15:02.123+00:00 unless a test moves it.
  void pin_clock(std::chrono::system_clock::time_point at) { now_ = at; }
  static std::chrono::system_clock::time_point utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0,
                                                   int ss = 0) {
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
  }
  static void set_local_zone(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }

  db::ConnGuard guard() {
    auto g = db_->conn();
    EXPECT_TRUE(g) << g.error().message;
    return std::move(*g);
  }
  void exec(const std::string& sql) {
    auto g = guard();
    auto done = db::conn_execute_batch(*g, sql);
    ASSERT_TRUE(done) << sql << ": " << done.error().message;
  }
  std::int64_t scalar_int(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_int64);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or(-1);
  }
  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<error>");
  }
  std::int64_t audit_rows(const std::string& action) {
    auto g = guard();
    return db::query_row(*g, "SELECT COUNT(*) FROM audit_log WHERE action=?1", {action}, db::read_int64)
        .value_or(-1);
  }

  // A staff account (role "teacher" for a teacher); answers its id.
  std::int64_t seed_user(const std::string& name, const std::string& role, bool active = true) {
    auto g = guard();
    auto done = db::conn_execute(*g, "INSERT INTO users (name, role, active) VALUES (?1, ?2, ?3)",
                                 {name, role, active});
    EXPECT_TRUE(done) << done.error().message;
    return db::query_row(*g, "SELECT last_insert_rowid()", {}, db::read_int64).value_or(-1);
  }
  std::int64_t seed_teacher(const std::string& name) { return seed_user(name, "teacher"); }

  // A student row written directly (number "STU-T" + rowid order); answers its id.
  std::string seed_student(const std::string& full_name, const std::string& status = "active",
                           const std::string& pipeline_status = "enrolled") {
    const std::string id = education::new_prefixed_id("edu-student");
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO education_students(id,student_number,full_name,education_level,status,pipeline_status,"
        "created_by_user_id,created_by_name,created_at,updated_at) VALUES "
        "(?1,'STU-T'||(SELECT COALESCE(MAX(rowid),0)+1 FROM education_students),?2,'Terminale',?3,?4,?5,?6,?7,?7)",
        {id, full_name, status, pipeline_status, user_id_, user_name_, education::education_timestamp(now_)});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  // A group row written directly, without slots; answers its id.
  std::string seed_group(const std::string& name, std::int64_t capacity = 10,
                         const std::string& start_date = "2025-01-06", const std::string& end_date = "2025-06-27",
                         const std::string& billing_mode = "monthly", std::int64_t fee_cents = 20000,
                         const std::string& status = "active", std::optional<std::int64_t> teacher = std::nullopt) {
    const std::string id = education::new_prefixed_id("edu-group");
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO education_groups(id,name,subject,education_level,teacher_user_id,capacity,start_date,end_date,"
        "billing_mode,fee_amount_cents,status,created_by_user_id,created_by_name,created_at,updated_at) VALUES "
        "(?1,?2,'Mathematics','Terminale',?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?12)",
        {id, name, teacher, capacity, start_date, end_date, billing_mode, fee_cents, status, user_id_, user_name_,
         education::education_timestamp(now_)});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  TempDir dir_;
  std::unique_ptr<db::Database> db_;
  std::chrono::system_clock::time_point now_ = utc(2025, 3, 4, 9, 15, 2) + std::chrono::milliseconds(123);
  std::string user_name_ = "Nadia Admin";
  std::int64_t user_id_ = 0;
};

}  // namespace pos::test
