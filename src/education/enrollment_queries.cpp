#include "education/enrollment_queries.hpp"

#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::education {

namespace {

// An absent filter is the empty text, never NULL, so "?1=''" matches it.
std::string trimmed_filter(const std::optional<std::string>& filter) {
  return filter ? std::string(db::trim_unicode(*filter)) : std::string();
}

Result<EducationEnrollmentRecord> read_enrollment_row(const db::Row& row) {
  EducationEnrollmentRecord r;
  r.id = TRY(row.get_text(0));
  r.student_id = TRY(row.get_text(1));
  r.student_name = TRY(row.get_text(2));
  r.group_id = TRY(row.get_text(3));
  r.group_name = TRY(row.get_text(4));
  r.status = TRY(row.get_text(5));
  r.start_date = TRY(row.get_text(6));
  r.end_date = TRY(row.get_text(7));
  r.billing_mode = TRY(row.get_text(8));
  r.agreed_fee_cents = TRY(row.get_int64(9));
  r.discount_cents = TRY(row.get_int64(10));
  r.version = TRY(row.get_int64(11));
  return r;
}

}  // namespace

Result<std::vector<EducationEnrollmentRecord>> query_enrollments(db::Connection& connection,
                                                                 const std::optional<std::string>& student_id,
                                                                 const std::optional<std::string>& group_id,
                                                                 const std::optional<std::string>& status) {
  return db::query_rows(
      connection,
      "SELECT e.id,e.student_id,st.full_name,e.group_id,g.name,e.status,e.start_date,COALESCE(e.end_date,''),"
      "e.billing_mode,e.agreed_fee_cents,e.discount_cents,e.version FROM education_enrollments e "
      "JOIN education_students st ON st.id=e.student_id JOIN education_groups g ON g.id=e.group_id "
      "WHERE (?1='' OR e.student_id=?1) AND (?2='' OR e.group_id=?2) AND (?3='' OR e.status=?3) "
      "ORDER BY e.updated_at DESC,e.id DESC LIMIT 500",
      {trimmed_filter(student_id), trimmed_filter(group_id), trimmed_filter(status)}, read_enrollment_row);
}

Result<std::vector<EducationEnrollmentRecord>> db_education_list_enrollments(
    db::Database& database, const std::optional<std::string>& student_id, const std::optional<std::string>& group_id,
    const std::optional<std::string>& status) {
  auto guard = TRY(database.conn());
  return query_enrollments(*guard, student_id, group_id, status);
}

}  // namespace pos::education
