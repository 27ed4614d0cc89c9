// Seeding for the accounts, import and report tests: guardians, charges,
// payments, sessions and attendance marks written by plain SQL, so a test
// builds exactly the state it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "education/identifiers.hpp"
#include "enrolment_test_support.hpp"

namespace pos::test {

class FeeOfficeTest : public EnrolmentTest {
 protected:
  // A guardian linked to the student (as primary unless said otherwise).
  std::string seed_guardian(const std::string& student, const std::string& name, const std::string& phone = "0600",
                            bool primary = true, const std::string& whatsapp = "") {
    const std::string id = education::new_prefixed_id("edu-guardian");
    const std::string at = education::education_timestamp(now_);
    {
      auto g = guard();
      auto done = db::conn_execute(*g,
                                   "INSERT INTO education_guardians(id,full_name,relationship,phone,whatsapp_phone,"
                                   "created_at,updated_at) VALUES (?1,?2,'Mother',?3,?4,?5,?5)",
                                   {id, name, phone, whatsapp, at});
      EXPECT_TRUE(done) << done.error().message;
    }
    link_guardian(student, id, primary);
    return id;
  }
  void link_guardian(const std::string& student, const std::string& guardian, bool primary = false) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO education_student_guardians(student_id,guardian_id,is_primary,created_at)"
                                 " VALUES (?1,?2,?3,'2025-01-01T00:00:00+00:00')",
                                 {student, guardian, primary});
    EXPECT_TRUE(done) << done.error().message;
  }

  // A charge; the status follows the paid amount unless given.
  std::string seed_charge(const std::string& student, const std::string& due_date, std::int64_t amount,
                          std::int64_t paid = 0, std::optional<std::string> status = std::nullopt,
                          const std::string& updated_at = "2025-03-04T09:00:00+00:00") {
    const std::string id = education::new_prefixed_id("edu-charge");
    const std::string state = status ? *status : paid == 0 ? "open" : paid < amount ? "partially_paid" : "paid";
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO education_charges(id,student_id,description,due_date,amount_cents,paid_cents,status,"
        "created_by_name,created_at,updated_at) VALUES (?1,?2,'Fee '||?3,?3,?4,?5,?6,'x',?7,?7)",
        {id, student, due_date, amount, paid, state, updated_at});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  // A payment; `allocated` of it is spread nowhere in particular.
  std::string seed_payment(const std::string& student, std::int64_t amount, std::int64_t allocated,
                           const std::string& created_at, const std::string& status = "posted") {
    const std::string id = education::new_prefixed_id("edu-payment");
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO education_payments(id,receipt_number,student_id,amount_cents,allocated_cents,payment_method,"
        "status,received_by_name,created_at) VALUES (?1,'R-'||?1,?2,?3,?4,'cash',?5,'x',?6)",
        {id, student, amount, allocated, status, created_at});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  std::string seed_session(const std::string& group, const std::string& date, const std::string& start = "10:00",
                           const std::string& end = "11:00", const std::string& status = "scheduled",
                           std::optional<std::int64_t> teacher = std::nullopt, const std::string& teacher_name = "",
                           const std::string& room = "") {
    const std::string id = education::new_prefixed_id("edu-session");
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO education_sessions(id,group_id,session_date,start_time,end_time,teacher_user_id,teacher_name,"
        "room,status,created_at,updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?10)",
        {id, group, date, start, end, teacher, teacher_name, room, status, education::education_timestamp(now_)});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  std::string seed_mark(const std::string& session, const std::string& enrollment, const std::string& status) {
    const std::string id = education::new_prefixed_id("edu-attendance");
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO education_attendance(id,session_id,enrollment_id,status,marked_by_name,"
                                 "marked_at,updated_at) VALUES (?1,?2,?3,?4,'x','t','t')",
                                 {id, session, enrollment, status});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  // A student enrolled (active) in a group, answering the enrolment.
  std::string enrolled(const std::string& name, const std::string& group, const std::string& status = "active") {
    return seed_enrollment(seed_student(name), group, status);
  }
};

}  // namespace pos::test
