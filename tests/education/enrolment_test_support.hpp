// Helpers of the enrolment, transfer and wait-list tests: unique keys,
// enrolment and wait-list rows seeded by SQL, and short reads of the rows a
// write leaves behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "education/identifiers.hpp"
#include "education_test_support.hpp"

namespace pos::test {

class EnrolmentTest : public EducationTest {
 protected:
  std::string key() { return "key-" + std::to_string(++keys_); }

  // An enrolment row written directly at version 1.
  std::string seed_enrollment(const std::string& student, const std::string& group,
                              const std::string& status = "active", const std::string& billing_mode = "monthly",
                              std::int64_t fee = 20000, std::int64_t discount = 0,
                              std::optional<std::string> end_date = std::nullopt,
                              const std::string& start_date = "2025-01-06") {
    const std::string id = education::new_prefixed_id("edu-enrollment");
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO education_enrollments(id,student_id,group_id,start_date,end_date,billing_mode,agreed_fee_cents,"
        "discount_cents,status,created_by_user_id,created_by_name,created_at,updated_at) VALUES "
        "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?12)",
        {id, student, group, start_date, end_date, billing_mode, fee, discount, status, user_id_, user_name_,
         education::education_timestamp(now_)});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  // A wait-list entry written directly at version 1.
  std::string seed_waitlist(const std::string& student, const std::string& group,
                            const std::string& status = "waiting", const std::string& billing_mode = "term",
                            std::int64_t fee = 100000, std::int64_t discount = 20000,
                            const std::string& preferred_start = "2025-01-06",
                            const std::string& created_at = "2025-03-04T09:00:00+00:00") {
    const std::string id = education::new_prefixed_id("edu-waitlist");
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO education_waitlist_entries(id,group_id,student_id,status,preferred_start_date,billing_mode,"
        "agreed_fee_cents,discount_cents,created_by_user_id,created_by_name,created_at,updated_at) VALUES "
        "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?11)",
        {id, group, student, status, preferred_start, billing_mode, fee, discount, user_id_, user_name_,
         created_at});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  // A column of one row by id, "<null>" for NULL.
  std::string column(const std::string& table, const std::string& column, const std::string& id) {
    return text("SELECT COALESCE(CAST(" + column + " AS TEXT),'<null>') FROM " + table + " WHERE id='" + id + "'");
  }
  std::string pipeline(const std::string& student) { return column("education_students", "pipeline_status", student); }
  std::int64_t count(const std::string& table) { return scalar_int("SELECT COUNT(*) FROM " + table); }

  // Makes every insert into `table` fail, to see a late failure roll back.
  void break_inserts_into(const std::string& table) {
    exec("CREATE TRIGGER broken_" + table + " BEFORE INSERT ON " + table +
         " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
  }

  int keys_ = 0;
};

}  // namespace pos::test
