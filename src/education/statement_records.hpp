// The account statement of a student or a family, and the open charges a
// guardian's payment may be spread over. Only written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "education/money_records.hpp"
#include "education/student_records.hpp"
#include "json/json.hpp"

namespace pos::education {

struct EducationStatementStudent {
  std::string student_id;
  std::string student_number;
  std::string student_name;
  std::int64_t open_balance_cents = 0;
  friend bool operator==(const EducationStatementStudent&, const EducationStatementStudent&) = default;
};
POS_RECORD(EducationStatementStudent, "EducationStatementStudent",
           field("student_id", &EducationStatementStudent::student_id, required),
           field("student_number", &EducationStatementStudent::student_number, required),
           field("student_name", &EducationStatementStudent::student_name, required),
           field("open_balance_cents", &EducationStatementStudent::open_balance_cents, required));

struct EducationFamilyStatement {
  std::string as_of_date;
  bool include_family = false;
  std::string primary_student_id;
  std::string guardian_name;
  std::string guardian_phone;
  std::vector<EducationStatementStudent> students;
  std::vector<EducationStatementCharge> charges;
  std::vector<EducationStatementPayment> payments;
  std::int64_t billed_cents = 0;
  std::int64_t collected_cents = 0;
  std::int64_t open_balance_cents = 0;
  friend bool operator==(const EducationFamilyStatement&, const EducationFamilyStatement&) = default;
};
POS_RECORD(EducationFamilyStatement, "EducationFamilyStatement",
           field("as_of_date", &EducationFamilyStatement::as_of_date, required),
           field("include_family", &EducationFamilyStatement::include_family, required),
           field("primary_student_id", &EducationFamilyStatement::primary_student_id, required),
           field("guardian_name", &EducationFamilyStatement::guardian_name, required),
           field("guardian_phone", &EducationFamilyStatement::guardian_phone, required),
           field("students", &EducationFamilyStatement::students, required),
           field("charges", &EducationFamilyStatement::charges, required),
           field("payments", &EducationFamilyStatement::payments, required),
           field("billed_cents", &EducationFamilyStatement::billed_cents, required),
           field("collected_cents", &EducationFamilyStatement::collected_cents, required),
           field("open_balance_cents", &EducationFamilyStatement::open_balance_cents, required));

struct GuardianStatement {
  std::optional<std::string> guardian_id;
  std::string guardian_name;
  std::string guardian_phone;
  std::vector<EducationStudentRecord> students;
  std::vector<EducationChargeRecord> charges;
  std::int64_t total_balance_cents = 0;
  friend bool operator==(const GuardianStatement&, const GuardianStatement&) = default;
};
POS_RECORD(GuardianStatement, "GuardianStatement",
           field("guardian_id", &GuardianStatement::guardian_id, optional),
           field("guardian_name", &GuardianStatement::guardian_name, required),
           field("guardian_phone", &GuardianStatement::guardian_phone, required),
           field("students", &GuardianStatement::students, required),
           field("charges", &GuardianStatement::charges, required),
           field("total_balance_cents", &GuardianStatement::total_balance_cents, required));

}  // namespace pos::education
