// The centre's dashboard, attendance report, teacher workload and the day's
// exceptions. A teacher sees his own sessions and no money figures.
#include "commands/command_context.hpp"
#include "commands/guards.hpp"
#include "education/dashboard.hpp"
#include "education/education_command_frame.hpp"
#include "education/education_commands.hpp"
#include "education/exceptions_list.hpp"
#include "education/report_attendance.hpp"
#include "education/workload_report.hpp"

namespace pos::education {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kSessionsView = "education.sessions.view";

Result<CommandAnswer> overview(CommandContext& ctx) {
  const auto as_of = TRY(ctx.arg<std::string>("asOfDate"));
  const auto user = TRY(ctx.require_permission(kSessionsView));
  return CommandAnswer::record(TRY(db_education_overview(ctx.db(), as_of, teacher_scope(user))));
}

Result<CommandAnswer> attendance_report(CommandContext& ctx) {
  const auto date_from = TRY(ctx.arg<std::string>("dateFrom"));
  const auto date_to = TRY(ctx.arg<std::string>("dateTo"));
  TRY(ctx.require_permission(kSessionsView));
  return CommandAnswer::record(TRY(db_education_attendance_report(ctx.db(), date_from, date_to)));
}

Result<CommandAnswer> teacher_workload(CommandContext& ctx) {
  const auto date_from = TRY(ctx.arg<std::string>("dateFrom"));
  const auto date_to = TRY(ctx.arg<std::string>("dateTo"));
  const auto user = TRY(ctx.require_permission(kSessionsView));
  return CommandAnswer::record(TRY(db_education_teacher_workload(ctx.db(), date_from, date_to, teacher_scope(user))));
}

Result<CommandAnswer> list_exceptions(CommandContext& ctx) {
  const auto as_of = TRY(ctx.arg<std::string>("asOfDate"));
  const auto user = TRY(ctx.require_permission(kSessionsView));
  const auto teacher = teacher_scope(user);
  // Billing items only for a user outside the teacher scope who may see fees;
  // the test refuses nothing and writes no audit row.
  bool billing = false;
  if (!teacher)
    billing = TRY(commands::role_has_permission(ctx.db(), user.id, user.role, "education.fees.view"));
  return CommandAnswer::record(TRY(db_education_list_exceptions(ctx.db(), as_of, teacher, billing)));
}

}  // namespace

void register_education_report_commands(commands::CommandTable& table) {
  table.add("education_overview", overview);
  table.add("education_attendance_report", attendance_report);
  table.add("education_teacher_workload", teacher_workload);
  table.add("education_list_exceptions", list_exceptions);
}

}  // namespace pos::education
