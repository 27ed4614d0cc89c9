// Helpers of the charge, charge-run and payment tests: sessions, charges and
// guardian links seeded by SQL, and short calls of the money writes with
// unique keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "education/charge_run.hpp"
#include "education/charge_store.hpp"
#include "education/identifiers.hpp"
#include "education/payment_store.hpp"
#include "enrolment_test_support.hpp"

namespace pos::test {

class MoneyTest : public EnrolmentTest {
 protected:
  // A session row of the group (status "held" unless given).
  std::string seed_session(const std::string& group, const std::string& date, const std::string& start = "10:00",
                           const std::string& status = "held") {
    const std::string id = education::new_prefixed_id("edu-session");
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO education_sessions(id,group_id,session_date,start_time,end_time,status,created_at,updated_at) "
        "VALUES (?1,?2,?3,?4,'23:59',?5,'t','t')",
        {id, group, date, start, status});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  // A charge row written directly (paid part and status as given).
  std::string seed_charge(const std::string& student, std::int64_t amount, const std::string& due_date,
                          std::optional<std::string> enrollment = std::nullopt,
                          std::optional<std::string> period_key = std::nullopt, const std::string& status = "open",
                          std::int64_t paid = 0, const std::string& description = "Fee") {
    const std::string id = education::new_prefixed_id("edu-charge");
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO education_charges(id,student_id,enrollment_id,description,due_date,amount_cents,paid_cents,"
        "status,billing_period_key,created_by_name,created_at,updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,'n',"
        "'t','t')",
        {id, student, enrollment, description, due_date, amount, paid, status, period_key});
    EXPECT_TRUE(done) << done.error().message;
    return id;
  }

  // A guardian linked to each of `students` (primary for the first only when asked).
  std::string seed_guardian(const std::string& name, const std::vector<std::string>& students, bool primary = true) {
    const std::string id = education::new_prefixed_id("edu-guardian");
    exec("INSERT INTO education_guardians(id,full_name,relationship,phone,created_at,updated_at) VALUES ('" + id +
         "','" + name + "','mother','0600','t','t')");
    for (const auto& student : students)
      exec("INSERT INTO education_student_guardians(student_id,guardian_id,is_primary,created_at) VALUES ('" +
           student + "','" + id + "'," + (primary ? "1" : "0") + ",'t')");
    return id;
  }

  Result<education::EducationChargeRunResult> run(const std::string& as_of, bool dry_run = false,
                                                   std::optional<std::string> with_key = std::nullopt) {
    return education::db_education_run_charge_generation(
        database(), education::EducationChargeRunInput{as_of, dry_run, with_key.value_or(key())}, actor());
  }

  // A payment of `amount` by the student alone, over (charge, amount) pairs.
  Result<education::EducationPaymentResult> pay(const std::string& student, std::int64_t amount,
                                                std::vector<education::EducationPaymentAllocationInput> allocations,
                                                std::optional<std::string> guardian = std::nullopt) {
    education::EducationPaymentInput input;
    input.student_id = student;
    input.guardian_id = std::move(guardian);
    input.amount_cents = amount;
    input.payment_method = "cash";
    input.allocations = std::move(allocations);
    input.idempotency_key = key();
    return education::db_education_post_payment(database(), input, actor());
  }

  std::int64_t paid_of(const std::string& charge) {
    return scalar_int("SELECT paid_cents FROM education_charges WHERE id='" + charge + "'");
  }
  std::string status_of(const std::string& charge) { return column("education_charges", "status", charge); }
};

}  // namespace pos::test
