// The student read and the keyset-paged, filtered student list.
#include <gtest/gtest.h>

#include "education/student_store.hpp"
#include "education_test_support.hpp"

namespace pos::education {
namespace {

class EducationStudentList : public test::EducationTest {
 protected:
  // `count` students numbered STU-000001.. with phone 06000000NN, all sharing
  // one updated_at so the id decides the order.
  void seed_many(int count, const std::string& updated_at = "2025-03-01T10:00:00+00:00") {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(count) +
         ") INSERT INTO education_students(id,student_number,full_name,education_level,phone,created_by_name,"
         "created_at,updated_at) SELECT printf('s-%04d',i), printf('STU-%06d',i), printf('Student %d',i), "
         "'Terminale', printf('06000000%02d',i), 'n', '" + updated_at + "', '" + updated_at + "' FROM n");
  }
  Result<EducationStudentPage> list(std::string query, std::int64_t limit, std::optional<std::string> at = {},
                                    std::optional<std::string> id = {}, std::string status = "",
                                    std::string pipeline = "") {
    return db_education_list_students(database(), query, status, pipeline, at, id, limit);
  }
  static std::vector<std::string> ids(const EducationStudentPage& page) {
    std::vector<std::string> out;
    for (const auto& s : page.students) out.push_back(s.id);
    return out;
  }
};

TEST_F(EducationStudentList, KeysetPagesClampTheLimitAndWalkTies) {
  seed_many(5);
  exec("UPDATE education_students SET updated_at='2025-03-02T08:00:00+00:00' WHERE id='s-0002'");
  // Newest first, ties by higher id; the cursor is the last row kept.
  auto first = list("", 2);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(ids(*first), (std::vector<std::string>{"s-0002", "s-0005"}));
  EXPECT_EQ(first->total_matching, 5);
  EXPECT_EQ(first->next_before_updated_at, "2025-03-01T10:00:00+00:00");
  EXPECT_EQ(first->next_before_id, "s-0005");
  auto second = list("", 2, first->next_before_updated_at, first->next_before_id);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(ids(*second), (std::vector<std::string>{"s-0004", "s-0003"}));
  EXPECT_EQ(second->total_matching, 5);
  // Exactly the remaining rows: no cursor, no empty last page.
  auto last = list("", 1, second->next_before_updated_at, second->next_before_id);
  ASSERT_TRUE(last) << last.error().message;
  EXPECT_EQ(ids(*last), (std::vector<std::string>{"s-0001"}));
  EXPECT_EQ(last->next_before_id, std::nullopt);
  EXPECT_EQ(last->next_before_updated_at, std::nullopt);
  EXPECT_EQ(json::to_text(*last).find(R"("next_before_updated_at":null,"next_before_id":null)") != std::string::npos,
            true);

  // A limit of 0 or less asks for one row; more than 100 gives 100.
  auto one = list("", 0);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->students.size(), 1u);
  EXPECT_TRUE(one->next_before_id.has_value());
  EXPECT_EQ(list("", -7)->students.size(), 1u);
  exec("WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i+1 FROM n WHERE i<120) INSERT INTO "
       "education_students(id,student_number,full_name,education_level,created_by_name,created_at,updated_at) "
       "SELECT printf('s-%04d',i), printf('STU-%06d',i), 'X', 'L', 'n', 't', 't' FROM n");
  auto big = list("", 500);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->students.size(), 100u);
  EXPECT_EQ(big->total_matching, 120);
}

TEST_F(EducationStudentList, SearchAndFiltersAndCountsIgnoreTheCursor) {
  seed_many(12);
  exec("UPDATE education_students SET status='paused', pipeline_status='lead' WHERE id IN ('s-0003','s-0011')");
  struct Case {
    std::string query, status, pipeline;
    std::int64_t total;
  };
  for (const Case& c : {Case{"stu-00001", "", "", 3},     // number, any case
                        Case{" 0600000011 ", "", "", 1},  // phone fragment, trimmed
                        Case{"%", "", "", 12},            // the user's % stays a wildcard
                        Case{"Student 1_", "", "", 3},    // _ matches one character: 10, 11, 12
                        Case{"STUDENT 3", "", "", 1},     // ASCII case folded
                        Case{"", " paused ", "", 2},      // trimmed status
                        Case{"", "Paused", "", 0},        // exact status text
                        Case{"", "", "lead", 2},
                        Case{"11", "paused", "lead", 1},
                        Case{"nobody", "", "", 0}}) {
    auto page = list(c.query, 100, {}, {}, c.status, c.pipeline);
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_EQ(page->total_matching, c.total) << c.query << "|" << c.status << "|" << c.pipeline;
    EXPECT_EQ(static_cast<std::int64_t>(page->students.size()), c.total);
  }
  // The total stays the same on every page of one search.
  auto first = list("stu", 5);
  auto second = list("stu", 5, first->next_before_updated_at, first->next_before_id);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->total_matching, 12);
  EXPECT_EQ(second->total_matching, 12);
  EXPECT_EQ(ids(*second).front(), "s-0007");
  // A filtered walk: every active student once, in order, the total fixed.
  std::vector<std::string> walked;
  std::optional<std::string> at, id;
  do {
    auto page = list("", 4, at, id, "active");
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_EQ(page->total_matching, 10);
    for (const auto& s : page->students) walked.push_back(s.id);
    at = page->next_before_updated_at;
    id = page->next_before_id;
  } while (id && walked.size() < 20);
  EXPECT_EQ(walked, (std::vector<std::string>{"s-0012", "s-0010", "s-0009", "s-0008", "s-0007", "s-0006", "s-0005",
                                              "s-0004", "s-0002", "s-0001"}));
}

TEST_F(EducationStudentList, RecordShowsPrimaryGuardianEnrolmentsAndBalance) {
  const std::string lina = seed_student("Lina");
  const std::string sami = seed_student("Sami");
  const std::string group = seed_group("Maths A");
  const std::string other = seed_group("Maths B");
  exec("INSERT INTO education_guardians(id,full_name,relationship,phone,created_at,updated_at) VALUES "
       "('g1','Karim','father','0612','t','t'),('g2','Amel','mother','0613','t','t');"
       "INSERT INTO education_student_guardians(student_id,guardian_id,is_primary,receives_financial_notices,"
       "created_at) VALUES ('" + lina + "','g1',1,1,'t'),('" + lina + "','g2',0,0,'t'),('" + sami +
       "','g2',0,0,'t');"
       "INSERT INTO education_enrollments(id,student_id,group_id,start_date,billing_mode,agreed_fee_cents,status,"
       "created_by_name,created_at,updated_at) VALUES ('e1','" + lina + "','" + group +
       "','2025-01-06','monthly',100,'paused','n','t','t'),('e2','" + lina + "','" + other +
       "','2025-01-06','monthly',100,'completed','n','t','t');"
       "INSERT INTO education_charges(id,student_id,description,due_date,amount_cents,paid_cents,status,"
       "created_by_name,created_at,updated_at) VALUES "
       "('c1','" + lina + "','d','2025-01-05',5000,0,'open','n','t','t'),"
       "('c2','" + lina + "','d','2025-02-05',3000,1000,'partially_paid','n','t','t'),"
       "('c3','" + lina + "','d','2025-02-05',4000,4000,'paid','n','t','t'),"
       "('c4','" + lina + "','d','2025-02-05',9000,0,'void','n','t','t')");
  auto record = db_education_get_student(database(), lina);
  ASSERT_TRUE(record) << record.error().message;
  ASSERT_TRUE(record->has_value());
  EXPECT_EQ((*record)->guardian_name, "Karim");
  EXPECT_EQ((*record)->guardian_phone, "0612");
  EXPECT_EQ((*record)->active_enrollments, 1);
  EXPECT_EQ((*record)->balance_cents, 7000);
  // Only a non-primary link: no guardian shown; and the page agrees with the read.
  auto page = list("Sami", 10);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->students.size(), 1u);
  EXPECT_EQ(page->students[0].guardian_name, "");
  EXPECT_EQ(page->students[0].balance_cents, 0);
  EXPECT_EQ(list("Lina", 10)->students.at(0), **record);
  auto unknown = db_education_get_student(database(), "missing");
  ASSERT_TRUE(unknown);
  EXPECT_FALSE(unknown->has_value());
}

}  // namespace
}  // namespace pos::education
