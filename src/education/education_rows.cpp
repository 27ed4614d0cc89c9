#include "education/education_rows.hpp"

#include <string>

#include "db/row_reading.hpp"

namespace pos::education {

const std::string_view kStudentSelect =
    "SELECT s.id,s.student_number,s.full_name,s.birth_date,s.institution,s.education_level,s.stream,s.phone,"
    "s.notes,s.status,COALESCE(s.pipeline_status,'enrolled'),COALESCE(s.source,''),COALESCE(g.full_name,''),"
    "COALESCE(g.phone,''),"
    "(SELECT COUNT(*) FROM education_enrollments e WHERE e.student_id=s.id AND e.status IN "
    "('trial','active','paused')),"
    "COALESCE((SELECT SUM(c.amount_cents-c.paid_cents) FROM education_charges c WHERE c.student_id=s.id AND "
    "c.status IN ('open','partially_paid')),0),"
    "s.created_at,s.updated_at,s.version "
    "FROM education_students s "
    "LEFT JOIN education_student_guardians sg ON sg.student_id=s.id AND sg.is_primary=1 "
    "LEFT JOIN education_guardians g ON g.id=sg.guardian_id ";

Result<EducationStudentRecord> read_student_row(const db::Row& row) {
  return db::read_record_row<EducationStudentRecord>(row);
}

Result<EducationGuardianRecord> read_guardian_row(const db::Row& row) {
  return db::read_record_row<EducationGuardianRecord>(row);
}

Result<std::optional<EducationStudentRecord>> query_student(db::Connection& connection,
                                                            std::string_view student_id) {
  static const std::string sql = std::string(kStudentSelect) + "WHERE s.id=?1";
  return db::query_optional_row(connection, sql, {student_id}, read_student_row);
}

namespace {
constexpr std::string_view kGuardianSelect =
    "SELECT g.id,g.full_name,g.relationship,g.phone,g.whatsapp_phone,g.email,sg.is_primary "
    "FROM education_guardians g JOIN education_student_guardians sg ON sg.guardian_id=g.id ";
}

Result<std::optional<EducationGuardianRecord>> query_student_guardian(db::Connection& connection,
                                                                      std::string_view student_id,
                                                                      std::string_view guardian_id) {
  static const std::string sql = std::string(kGuardianSelect) + "WHERE sg.student_id=?1 AND g.id=?2";
  return db::query_optional_row(connection, sql, {student_id, guardian_id}, read_guardian_row);
}

Result<std::vector<EducationGuardianRecord>> query_student_guardians(db::Connection& connection,
                                                                     std::string_view student_id) {
  static const std::string sql = std::string(kGuardianSelect) +
                                 "WHERE sg.student_id=?1 ORDER BY sg.is_primary DESC, g.full_name COLLATE NOCASE, g.id";
  return db::query_rows(connection, sql, {student_id}, read_guardian_row);
}

}  // namespace pos::education
