// Students and their guardians: register, change, move through the status and
// the enrolment pipeline, attach guardians, read one or a page.
#include "commands/command_context.hpp"
#include "education/education_command_frame.hpp"
#include "education/education_commands.hpp"
#include "education/guardian_store.hpp"
#include "education/student_detail.hpp"
#include "education/student_store.hpp"

namespace pos::education {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kView = "education.students.view";
constexpr std::string_view kManage = "education.students.manage";

Result<CommandAnswer> create_student(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationStudentInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return CommandAnswer::record(TRY(db_education_create_student(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> update_student(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationStudentUpdateInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return CommandAnswer::record(TRY(db_education_update_student(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> update_student_status(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationStudentStatusInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return CommandAnswer::record(TRY(db_education_update_student_status(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> update_student_pipeline(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationStudentPipelineInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return CommandAnswer::record(TRY(db_education_update_student_pipeline(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> upsert_guardian(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationGuardianUpsertInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return CommandAnswer::record(TRY(db_education_upsert_guardian(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> get_student(CommandContext& ctx) {
  const auto student_id = TRY(ctx.arg<std::string>("studentId"));
  TRY(ctx.require_permission(kView));
  return CommandAnswer::record(TRY(db_education_get_student(ctx.db(), student_id)));
}

Result<CommandAnswer> get_student_detail(CommandContext& ctx) {
  const auto student_id = TRY(ctx.arg<std::string>("studentId"));
  TRY(ctx.require_permission(kView));
  return CommandAnswer::record(TRY(db_education_get_student_detail(ctx.db(), student_id)));
}

Result<CommandAnswer> list_students(CommandContext& ctx) {
  const auto query = TRY(ctx.arg<std::optional<std::string>>("query"));
  const auto status = TRY(ctx.arg<std::optional<std::string>>("status"));
  const auto pipeline_status = TRY(ctx.arg<std::optional<std::string>>("pipelineStatus"));
  const auto before_updated_at = TRY(ctx.arg<std::optional<std::string>>("beforeUpdatedAt"));
  const auto before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  const auto limit = TRY(ctx.arg<std::int64_t>("limit"));
  TRY(ctx.require_permission(kView));
  return CommandAnswer::record(TRY(db_education_list_students(ctx.db(), query.value_or(""), status.value_or(""),
                                                              pipeline_status.value_or(""), before_updated_at,
                                                              before_id, limit)));
}

}  // namespace

void register_education_student_commands(commands::CommandTable& table) {
  table.add("education_create_student", create_student);
  table.add("education_update_student", update_student);
  table.add("education_update_student_status", update_student_status);
  table.add("education_update_student_pipeline", update_student_pipeline);
  table.add("education_upsert_guardian", upsert_guardian);
  table.add("education_get_student", get_student);
  table.add("education_get_student_detail", get_student_detail);
  table.add("education_list_students", list_students);
}

}  // namespace pos::education
