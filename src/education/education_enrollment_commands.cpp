// Enrolments and the wait list: enrol, change status, transfer, list; put on
// the wait list, list it, change an entry, convert it into an enrolment.
#include "commands/command_context.hpp"
#include "education/education_command_frame.hpp"
#include "education/education_commands.hpp"
#include "education/enrollment_queries.hpp"
#include "education/enrollment_store.hpp"
#include "education/transfer_enrollment.hpp"
#include "education/wait_list_conversion.hpp"
#include "education/wait_list_store.hpp"

namespace pos::education {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kManage = "education.enrollments.manage";

Result<CommandAnswer> create_enrollment(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationEnrollmentInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return CommandAnswer::record(TRY(db_education_create_enrollment(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> update_enrollment_status(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationEnrollmentStatusInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return json::Value(TRY(db_education_update_enrollment_status(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> transfer_enrollment(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationTransferEnrollmentInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return CommandAnswer::record(TRY(db_education_transfer_enrollment(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> list_enrollments(CommandContext& ctx) {
  const auto student_id = TRY(ctx.arg<std::optional<std::string>>("studentId"));
  const auto group_id = TRY(ctx.arg<std::optional<std::string>>("groupId"));
  const auto status = TRY(ctx.arg<std::optional<std::string>>("status"));
  TRY(ctx.require_permission("education.students.view"));
  return CommandAnswer::record(TRY(db_education_list_enrollments(ctx.db(), student_id, group_id, status)));
}

Result<CommandAnswer> add_to_waitlist(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationWaitlistInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return CommandAnswer::record(TRY(db_education_add_to_waitlist(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> list_waitlist(CommandContext& ctx) {
  const auto group_id = TRY(ctx.arg<std::optional<std::string>>("groupId"));
  const auto status = TRY(ctx.arg<std::optional<std::string>>("status"));
  TRY(ctx.require_permission("education.groups.view"));
  return CommandAnswer::record(TRY(db_education_list_waitlist(ctx.db(), group_id, status)));
}

Result<CommandAnswer> update_waitlist_status(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationWaitlistStatusInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return CommandAnswer::record(TRY(db_education_update_waitlist_status(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> convert_waitlist(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationWaitlistConvertInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return CommandAnswer::record(TRY(db_education_convert_waitlist(ctx.db(), input, actor_of(user, ctx))));
}

}  // namespace

void register_education_enrollment_commands(commands::CommandTable& table) {
  table.add("education_create_enrollment", create_enrollment);
  table.add("education_update_enrollment_status", update_enrollment_status);
  table.add("education_transfer_enrollment", transfer_enrollment);
  table.add("education_list_enrollments", list_enrollments);
  table.add("education_add_to_waitlist", add_to_waitlist);
  table.add("education_list_waitlist", list_waitlist);
  table.add("education_update_waitlist_status", update_waitlist_status);
  table.add("education_convert_waitlist", convert_waitlist);
}

}  // namespace pos::education
