// Charges: by hand, voided, paged, per student and per family, and the
// charge run (previewed or generated).
#include "commands/command_context.hpp"
#include "education/charge_run.hpp"
#include "education/charge_store.hpp"
#include "education/education_command_frame.hpp"
#include "education/education_commands.hpp"
#include "education/statement.hpp"

namespace pos::education {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kFeesView = "education.fees.view";
constexpr std::string_view kFeesManage = "education.fees.manage";

Result<CommandAnswer> create_charge(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationCreateChargeInput>("input"));
  const auto user = TRY(ctx.require_permission(kFeesManage));
  return CommandAnswer::record(TRY(db_education_create_charge(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> void_charge(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationVoidChargeInput>("input"));
  const auto user = TRY(ctx.require_permission(kFeesManage));
  return json::Value(TRY(db_education_void_charge(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> list_charges(CommandContext& ctx) {
  const auto query = TRY(ctx.arg<std::optional<std::string>>("query"));
  const auto status = TRY(ctx.arg<std::optional<std::string>>("status"));
  const auto before_due_date = TRY(ctx.arg<std::optional<std::string>>("beforeDueDate"));
  const auto before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  const auto limit = TRY(ctx.arg<std::int64_t>("limit"));
  TRY(ctx.require_permission(kFeesView));
  return CommandAnswer::record(TRY(db_education_list_charges(ctx.db(), query, status, before_due_date, before_id, limit)));
}

Result<CommandAnswer> list_student_charges(CommandContext& ctx) {
  const auto student_id = TRY(ctx.arg<std::string>("studentId"));
  const auto status = TRY(ctx.arg<std::optional<std::string>>("status"));
  TRY(ctx.require_permission(kFeesView));
  return CommandAnswer::record(TRY(db_education_list_student_charges(ctx.db(), student_id, status)));
}

Result<CommandAnswer> list_family_open_charges(CommandContext& ctx) {
  const auto student_id = TRY(ctx.arg<std::string>("studentId"));
  TRY(ctx.require_permission(kFeesView));
  return CommandAnswer::record(TRY(db_education_list_family_open_charges(ctx.db(), student_id)));
}

Result<CommandAnswer> preview_charge_run(CommandContext& ctx) {
  const auto as_of = TRY(ctx.arg<std::string>("asOfDate"));
  TRY(ctx.require_permission(kFeesView));
  return CommandAnswer::record(TRY(db_education_preview_charge_run(ctx.db(), as_of)));
}

Result<CommandAnswer> run_charge_generation(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationChargeRunInput>("input"));
  const auto user = TRY(ctx.require_permission(kFeesManage));
  return CommandAnswer::record(TRY(db_education_run_charge_generation(ctx.db(), input, actor_of(user, ctx))));
}

}  // namespace

void register_education_charge_commands(commands::CommandTable& table) {
  table.add("education_create_charge", create_charge);
  table.add("education_void_charge", void_charge);
  table.add("education_list_charges", list_charges);
  table.add("education_list_student_charges", list_student_charges);
  table.add("education_list_family_open_charges", list_family_open_charges);
  table.add("education_preview_charge_run", preview_charge_run);
  table.add("education_run_charge_generation", run_charge_generation);
}

}  // namespace pos::education
