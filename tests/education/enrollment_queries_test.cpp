// The enrolment list with its three filters, as the list, the group detail and
// the student detail read it.
#include <gtest/gtest.h>

#include "education/enrollment_queries.hpp"
#include "enrolment_test_support.hpp"

namespace pos::education {
namespace {

class EducationEnrollmentQueries : public test::EnrolmentTest {
 protected:
  std::vector<std::string> ids(std::optional<std::string> student, std::optional<std::string> group,
                               std::optional<std::string> status) {
    auto list = db_education_list_enrollments(database(), student, group, status);
    EXPECT_TRUE(list) << list.error().message;
    std::vector<std::string> out;
    for (const auto& e : list.value_or(std::vector<EducationEnrollmentRecord>{})) out.push_back(e.id);
    return out;
  }
  void touch(const std::string& id, const std::string& updated_at) {
    exec("UPDATE education_enrollments SET updated_at='" + updated_at + "' WHERE id='" + id + "'");
  }
};

TEST_F(EducationEnrollmentQueries, FiltersMatchExactlyAndNewestComeFirst) {
  const std::string maths = seed_group("Maths");
  const std::string physics = seed_group("Physics");
  const std::string lina = seed_student("Lina");
  const std::string sami = seed_student("Sami");
  const std::string a = seed_enrollment(lina, maths, "active", "term", 50000, 5000, "2025-05-01");
  const std::string b = seed_enrollment(sami, maths, "trial");
  const std::string c = seed_enrollment(lina, physics, "completed");
  touch(a, "2025-03-01T00:00:00+00:00");
  touch(b, "2025-03-03T00:00:00+00:00");
  touch(c, "2025-03-02T00:00:00+00:00");

  using Ids = std::vector<std::string>;
  EXPECT_EQ(ids(std::nullopt, std::nullopt, std::nullopt), (Ids{b, c, a}));
  EXPECT_EQ(ids(" " + lina + " ", std::nullopt, std::nullopt), (Ids{c, a}));
  EXPECT_EQ(ids(std::nullopt, maths, ""), (Ids{b, a}));
  EXPECT_EQ(ids(lina, maths, " active "), (Ids{a}));
  EXPECT_TRUE(ids(std::nullopt, std::nullopt, "Active").empty());
  EXPECT_TRUE(ids("edu-student-missing", std::nullopt, std::nullopt).empty());

  auto list = db_education_list_enrollments(database(), std::nullopt, physics, std::nullopt);
  ASSERT_TRUE(list) << list.error().message;
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(json::to_text(list->front()),
            "{\"id\":\"" + c + "\",\"student_id\":\"" + lina + "\",\"student_name\":\"Lina\",\"group_id\":\"" +
                physics + "\",\"group_name\":\"Physics\",\"status\":\"completed\",\"start_date\":\"2025-01-06\","
                "\"end_date\":\"\",\"billing_mode\":\"monthly\",\"agreed_fee_cents\":20000,\"discount_cents\":0,"
                "\"version\":1}");
  auto first = db_education_list_enrollments(database(), lina, maths, std::nullopt);
  ASSERT_TRUE(first && first->size() == 1u);
  EXPECT_EQ(first->front().end_date, "2025-05-01");

  // Equal times come by id, descending.
  touch(a, "2025-03-03T00:00:00+00:00");
  EXPECT_EQ(ids(std::nullopt, maths, std::nullopt), (a > b ? Ids{a, b} : Ids{b, a}));
}

TEST_F(EducationEnrollmentQueries, AtMostFiveHundredOfTheMostRecent) {
  const std::string group = seed_group("Big");
  const std::string student = seed_student("Lina");
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<501) "
       "INSERT INTO education_enrollments(id,student_id,group_id,start_date,billing_mode,agreed_fee_cents,status,"
       "created_by_name,created_at,updated_at) SELECT printf('e-%03d',i),'" + student + "','" + group +
       "','2025-01-06','monthly',0,'completed','n','t',printf('2025-03-04T00:00:%03d',i) FROM n");
  const auto listed = ids(std::nullopt, group, std::nullopt);
  ASSERT_EQ(listed.size(), 500u);
  EXPECT_EQ(listed.front(), "e-501");
  EXPECT_EQ(listed.back(), "e-002");
}

}  // namespace
}  // namespace pos::education
