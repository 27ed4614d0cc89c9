// Sessions and attendance: generate the timetable, list a day, edit a session
// or change its status, read the roster, save the marks, list absence notices.
// After a committed change the families are told: one absence event per absent
// student, one schedule-change event per move or cancellation.
#include "commands/command_context.hpp"
#include "education/attendance_store.hpp"
#include "education/education_command_frame.hpp"
#include "education/education_commands.hpp"
#include "education/education_events.hpp"
#include "education/notice_data.hpp"
#include "education/roster_query.hpp"
#include "education/session_generation.hpp"
#include "education/session_query.hpp"
#include "education/session_store.hpp"

namespace pos::education {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kAttendance = "education.attendance.manage";

EducationEvent absence_event(const EducationNotice& notice) {
  return {"education.absence",
          {{"student", notice.student_name},
           {"guardian", notice.guardian_name},
           {"group", notice.group_name},
           {"session_date", notice.session_date},
           {"session_time", notice.session_time},
           {"enrollment_id", notice.enrollment_id.value_or("")}}};
}

// One schedule-change event for the session as it now stands; a failed
// lookup sends nothing and never changes the answer.
void send_schedule_change(const db::Database& db, std::string_view session_id, std::string_view status) {
  auto notice = get_session_notice_data(db, session_id, status);
  if (!notice) return;
  dispatch_education_event({"education.schedule_change",
                            {{"group", notice->group_name},
                             {"session_date", notice->session_date},
                             {"session_time", notice->session_time},
                             {"status", std::string(status)},
                             {"room", notice->room},
                             {"teacher", notice->teacher_name},
                             {"session_id", notice->session_id.value_or("")}}});
}

Result<CommandAnswer> generate_sessions(CommandContext& ctx) {
  const auto date_from = TRY(ctx.arg<std::string>("dateFrom"));
  const auto date_to = TRY(ctx.arg<std::string>("dateTo"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(ctx.require_permission("education.groups.manage"));
  return json::Value(TRY(db_education_generate_sessions(ctx.db(), date_from, date_to, key, actor_of(user, ctx))));
}

Result<CommandAnswer> list_sessions(CommandContext& ctx) {
  const auto date = TRY(ctx.arg<std::string>("date"));
  const auto user = TRY(ctx.require_permission("education.sessions.view"));
  return CommandAnswer::record(TRY(db_education_list_sessions(ctx.db(), date, teacher_scope(user))));
}

Result<CommandAnswer> update_session(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationSessionUpdateInput>("input"));
  const auto user = TRY(ctx.require_any_permission({kAttendance, "education.groups.manage"}));
  const auto result = TRY(db_education_update_session(ctx.db(), input, actor_of(user, ctx),
                                                      teacher_scope(user).has_value()));
  if (result.schedule_changed || result.cancelled) send_schedule_change(ctx.db(), input.session_id, result.session.status);
  return CommandAnswer::record(result);
}

Result<CommandAnswer> update_session_status(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationSessionStatusInput>("input"));
  const auto user = TRY(ctx.require_permission(kAttendance));
  const auto version = TRY(db_education_update_session_status(ctx.db(), input, actor_of(user, ctx),
                                                              teacher_scope(user).has_value()));
  if (input.status == "cancelled_teacher" || input.status == "cancelled_center")
    send_schedule_change(ctx.db(), input.session_id, input.status);
  return json::Value(version);
}

Result<CommandAnswer> get_roster(CommandContext& ctx) {
  const auto session_id = TRY(ctx.arg<std::string>("sessionId"));
  const auto user = TRY(ctx.require_permission(kAttendance));
  return CommandAnswer::record(TRY(db_education_get_roster(ctx.db(), session_id, teacher_scope(user))));
}

Result<CommandAnswer> save_attendance(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationAttendanceBatchInput>("input"));
  const auto user = TRY(ctx.require_permission(kAttendance));
  const auto saved =
      TRY(db_education_save_attendance(ctx.db(), input, actor_of(user, ctx), teacher_scope(user).has_value()));
  std::vector<std::string> absent;
  for (const auto& entry : input.entries)
    if (entry.status == "absent") absent.push_back(entry.enrollment_id);
  if (!absent.empty()) {
    if (auto notices = get_student_absence_contact(ctx.db(), input.session_id, absent))
      for (const auto& notice : *notices) dispatch_education_event(absence_event(notice));
  }
  return json::Value(saved);
}

Result<CommandAnswer> list_absence_notices(CommandContext& ctx) {
  const auto session_id = TRY(ctx.arg<std::string>("sessionId"));
  const auto enrollment_ids = TRY(ctx.arg<std::vector<std::string>>("enrollmentIds"));
  const auto user = TRY(ctx.require_permission(kAttendance));
  // A teacher sees the families of his own sessions only.
  if (const auto teacher = teacher_scope(user)) {
    std::optional<std::int64_t> assigned;
    {
      auto guard = TRY(ctx.db().conn());
      if (auto session = TRY(load_session_summary(*guard, session_id))) assigned = session->teacher_user_id;
    }
    if (assigned != teacher) return CommandAnswer::record(std::vector<EducationNotice>{});
  }
  return CommandAnswer::record(TRY(get_student_absence_contact(ctx.db(), session_id, enrollment_ids)));
}

}  // namespace

void register_education_session_commands(commands::CommandTable& table) {
  table.add("education_generate_sessions", generate_sessions);
  table.add("education_list_sessions", list_sessions);
  table.add("education_update_session", update_session);
  table.add("education_update_session_status", update_session_status);
  table.add("education_get_roster", get_roster);
  table.add("education_save_attendance", save_attendance);
  table.add("education_list_absence_notices", list_absence_notices);
}

}  // namespace pos::education
