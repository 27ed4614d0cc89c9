#include "education/statement.hpp"

#include <string>
#include <utility>
#include <vector>

#include "db/statement.hpp"
#include "education/charge_rows.hpp"
#include "education/education_rows.hpp"
#include "education/identifiers.hpp"
#include "education/payment_rows.hpp"
#include "education/write_frame.hpp"
#include "json/json.hpp"

namespace pos::education {
namespace {

constexpr std::string_view kPrimaryGuardian =
    "SELECT g.id,g.full_name,g.phone FROM education_guardians g "
    "JOIN education_student_guardians sg ON sg.guardian_id=g.id WHERE sg.student_id=?1 AND sg.is_primary=1 LIMIT 1";

// ?1 the guardian, ?2 the requested student (covered even when archived).
constexpr std::string_view kFamilyForStatement =
    "SELECT s.id FROM education_students s JOIN education_student_guardians sg ON sg.student_id=s.id "
    "WHERE sg.guardian_id=?1 AND (s.status<>'archived' OR s.id=?2) ORDER BY s.full_name COLLATE NOCASE,s.id";

constexpr std::string_view kFamilyForOpenCharges =
    "SELECT student_id FROM education_student_guardians WHERE guardian_id=?1 ORDER BY student_id LIMIT 200";

// ?1 the covered student ids as a JSON array: one statement text whatever
// the size of the family.
#define POS_COVERED(column) column " IN (SELECT value FROM json_each(?1))"

constexpr std::string_view kStatementCharges =
    "SELECT c.id,c.student_id,s.full_name,c.description,c.due_date,c.amount_cents,c.paid_cents,"
    "c.amount_cents-c.paid_cents,c.status FROM education_charges c JOIN education_students s ON s.id=c.student_id "
    "WHERE " POS_COVERED("c.student_id") " ORDER BY c.due_date DESC,c.id DESC LIMIT 400";

constexpr std::string_view kStatementPayments =
    "SELECT p.id,p.receipt_number,p.student_id,s.full_name,p.amount_cents,p.allocated_cents,p.payment_method,"
    "p.status,p.created_at FROM education_payments p JOIN education_students s ON s.id=p.student_id "
    "WHERE " POS_COVERED("p.student_id") " ORDER BY p.created_at DESC,p.id DESC LIMIT 400";

constexpr std::string_view kChargeTotals =
    "SELECT COALESCE(SUM(CASE WHEN status<>'void' THEN amount_cents ELSE 0 END),0),"
    "COALESCE(SUM(CASE WHEN status IN ('open','partially_paid') THEN amount_cents-paid_cents ELSE 0 END),0) "
    "FROM education_charges WHERE " POS_COVERED("student_id");

constexpr std::string_view kCollected =
    "SELECT COALESCE(SUM(allocated_cents),0) FROM education_payments WHERE status='posted' AND " POS_COVERED(
        "student_id");

#undef POS_COVERED

struct PrimaryGuardian {
  std::string id;
  std::string full_name;
  std::string phone;
};

Result<PrimaryGuardian> read_primary_guardian(const db::Row& row) {
  return PrimaryGuardian{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2))};
}

Result<std::optional<PrimaryGuardian>> query_primary_guardian(db::Connection& connection,
                                                              std::string_view student_id) {
  return db::query_optional_row(connection, kPrimaryGuardian, {student_id}, read_primary_guardian);
}

}  // namespace

Result<EducationFamilyStatement> db_education_get_account_statement(const db::Database& database,
                                                                    std::string_view student_id, bool include_family,
                                                                    std::chrono::system_clock::time_point now) {
  auto guard = TRY(database.conn());
  db::Connection& connection = *guard;
  const auto student = TRY(query_student(connection, student_id));
  if (!student) return refuse("Student not found");

  EducationFamilyStatement statement;
  statement.include_family = include_family;
  statement.primary_student_id = student->id;
  const auto guardian = TRY(query_primary_guardian(connection, student->id));
  if (guardian) {
    statement.guardian_name = guardian->full_name;
    statement.guardian_phone = guardian->phone;
  }

  std::vector<std::string> ids{student->id};
  if (include_family && guardian) {
    auto family = TRY(db::query_rows(connection, kFamilyForStatement, {guardian->id, student->id},
                                     read_family_student_id_row));
    if (!family.empty()) ids = std::move(family);
  }
  std::vector<std::string> covered;
  for (const std::string& id : ids) {
    std::optional<EducationStudentRecord> member = student;
    if (id != student->id) member = TRY(query_student(connection, id));
    if (!member) continue;
    statement.students.push_back(
        EducationStatementStudent{member->id, member->student_number, member->full_name, member->balance_cents});
    covered.push_back(member->id);
  }

  const std::string covered_json = json::to_text(covered);
  statement.charges = TRY(db::query_rows(connection, kStatementCharges, {covered_json}, read_statement_charge_row));
  statement.payments =
      TRY(db::query_rows(connection, kStatementPayments, {covered_json}, read_statement_payment_row));
  TRY(db::query_row(connection, kChargeTotals, {covered_json}, [&](const db::Row& row) -> Result<bool> {
    statement.billed_cents = TRY(row.get_int64(0));
    statement.open_balance_cents = TRY(row.get_int64(1));
    return true;
  }));
  statement.collected_cents = TRY(db::query_row(connection, kCollected, {covered_json}, db::read_int64));
  statement.as_of_date = format_iso_date(utc_day(now));
  return statement;
}

Result<GuardianStatement> db_education_list_family_open_charges(const db::Database& database,
                                                                std::string_view student_id) {
  auto guard = TRY(database.conn());
  db::Connection& connection = *guard;
  const auto student = TRY(query_student(connection, student_id));
  if (!student) return refuse("Student not found");

  GuardianStatement statement;
  std::vector<std::string> ids{student->id};
  const auto guardian = TRY(query_primary_guardian(connection, student->id));
  if (guardian) {
    statement.guardian_id = guardian->id;
    statement.guardian_name = guardian->full_name;
    statement.guardian_phone = guardian->phone;
    ids = TRY(db::query_rows(connection, kFamilyForOpenCharges, {guardian->id}, read_family_student_id_row));
  }
  for (const std::string& id : ids) {
    auto member = TRY(query_student(connection, id));
    if (member) statement.students.push_back(std::move(*member));
  }
  for (const std::string& id : ids) {
    for (const std::string_view status : {"open", "partially_paid"}) {
      auto charges = TRY(list_charges_of_student(connection, id, status));
      for (EducationChargeRecord& charge : charges) {
        statement.total_balance_cents += charge.balance_cents;
        statement.charges.push_back(std::move(charge));
      }
    }
  }
  return statement;
}

}  // namespace pos::education
