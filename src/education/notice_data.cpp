#include "education/notice_data.hpp"

#include "db/db_error.hpp"
#include "db/statement.hpp"

namespace pos::education {
namespace {

constexpr std::string_view kAbsenceSql =
    "SELECT st.id, st.full_name, COALESCE(g.full_name,''), COALESCE(g.phone,''),"
    "COALESCE(NULLIF(g.whatsapp_phone,''), g.phone, ''),"
    "grp.name, s.session_date, s.start_time, e.id "
    "FROM education_enrollments e "
    "JOIN education_students st ON st.id=e.student_id "
    "JOIN education_groups grp ON grp.id=e.group_id "
    "JOIN education_sessions s ON s.id=?1 AND s.group_id=e.group_id "
    "LEFT JOIN education_student_guardians sg ON sg.student_id=st.id AND sg.is_primary=1 "
    "LEFT JOIN education_guardians g ON g.id=sg.guardian_id "
    "WHERE e.id=?2";

constexpr std::string_view kSessionNoticeSql =
    "SELECT g.name, s.session_date, s.start_time, COALESCE(s.room,''), COALESCE(s.teacher_name,''),"
    "COALESCE(s.cancellation_reason,'') "
    "FROM education_sessions s "
    "JOIN education_groups g ON g.id=s.group_id "
    "WHERE s.id=?1";

struct AbsenceRow {
  std::string student_id;
  std::string student_name;
  std::string guardian_name;
  std::string guardian_phone;
  std::string whatsapp_phone;
  std::string group_name;
  std::string session_date;
  std::string start_time;
  std::string enrollment_id;
};

Result<AbsenceRow> read_absence_row(const db::Row& row) {
  return AbsenceRow{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2)),
                    TRY(row.get_text(3)), TRY(row.get_text(4)), TRY(row.get_text(5)),
                    TRY(row.get_text(6)), TRY(row.get_text(7)), TRY(row.get_text(8))};
}

struct SessionNoticeRow {
  std::string group_name;
  std::string session_date;
  std::string start_time;
  std::string room;
  std::string teacher_name;
  std::string cancellation_reason;
};

Result<SessionNoticeRow> read_session_notice_row(const db::Row& row) {
  return SessionNoticeRow{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2)),
                          TRY(row.get_text(3)), TRY(row.get_text(4)), TRY(row.get_text(5))};
}

}  // namespace

std::string absence_message(std::string_view guardian_name, std::string_view student_name, std::string_view group_name,
                            std::string_view session_date, std::string_view start_time) {
  std::string text = "Bonjour ";
  text += guardian_name;
  text += ",\n\nNous vous informons que ";
  text += student_name;
  text += " a été marqué(e) absent(e) pour le cours ";
  text += group_name;
  text += " du ";
  text += session_date;
  text += " à ";
  text += start_time;
  text += ".\n\nMerci,\nCentre éducatif";
  return text;
}

std::string schedule_change_message(std::string_view group_name, std::string_view session_date,
                                    std::string_view start_time, std::string_view room, std::string_view teacher_name,
                                    std::string_view status, std::string_view cancellation_reason) {
  std::string text = "Changement de séance pour ";
  text += group_name;
  text += " le ";
  text += session_date;
  text += " à ";
  text += start_time;
  text += " (salle ";
  text += room;
  text += ", ";
  text += teacher_name;
  text += ") : statut ";
  text += status;
  text += ".";
  if (!cancellation_reason.empty()) {
    text += " Motif : ";
    text += cancellation_reason;
    text += ".";
  }
  return text;
}

Result<std::vector<EducationNotice>> get_student_absence_contact(const db::Database& db, std::string_view session_id,
                                                                 const std::vector<std::string>& enrollment_ids) {
  std::vector<EducationNotice> notices;
  if (enrollment_ids.empty()) return notices;
  auto guard = TRY(db.conn());
  for (const std::string& enrollment_id : enrollment_ids) {
    auto row = TRY(db::query_optional_row(*guard, kAbsenceSql, {session_id, enrollment_id}, read_absence_row));
    if (!row) continue;
    EducationNotice notice;
    notice.kind = "absence";
    notice.student_id = row->student_id;
    notice.student_name = row->student_name;
    notice.guardian_name = row->guardian_name;
    notice.guardian_phone = row->guardian_phone;
    notice.whatsapp_phone = row->whatsapp_phone;
    notice.group_name = row->group_name;
    notice.session_date = row->session_date;
    notice.session_time = row->start_time;
    notice.status = "absent";
    notice.balance_cents = 0;
    notice.message_plain =
        absence_message(row->guardian_name, row->student_name, row->group_name, row->session_date, row->start_time);
    notice.enrollment_id = row->enrollment_id;
    notice.session_id = std::string(session_id);
    notices.push_back(std::move(notice));
  }
  return notices;
}

Result<EducationNotice> get_session_notice_data(const db::Database& db, std::string_view session_id,
                                                std::string_view status) {
  auto guard = TRY(db.conn());
  auto row = TRY(db::query_optional_row(*guard, kSessionNoticeSql, {session_id}, read_session_notice_row));
  if (!row) return std::unexpected(db::invalid_parameter_error("Session not found"));
  EducationNotice notice;
  notice.kind = "schedule_change";
  notice.group_name = row->group_name;
  notice.session_date = row->session_date;
  notice.session_time = row->start_time;
  notice.status = std::string(status);
  notice.balance_cents = 0;
  notice.message_plain = schedule_change_message(row->group_name, row->session_date, row->start_time, row->room,
                                                 row->teacher_name, status, row->cancellation_reason);
  notice.session_id = std::string(session_id);
  notice.room = row->room;
  notice.teacher_name = row->teacher_name;
  return notice;
}

}  // namespace pos::education
