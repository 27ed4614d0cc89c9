// The student import: a preview that writes nothing, then the commit.
#include "commands/command_context.hpp"
#include "education/education_command_frame.hpp"
#include "education/education_commands.hpp"
#include "education/student_import_check.hpp"
#include "education/student_import_commit.hpp"

namespace pos::education {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> preview_import(CommandContext& ctx) {
  const auto csv_text = TRY(ctx.arg<std::string>("csvText"));
  TRY(ctx.require_any_permission({"education.students.view", "education.students.manage"}));
  return CommandAnswer::record(TRY(db_education_preview_import(ctx.db(), csv_text)));
}

Result<CommandAnswer> commit_import(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationImportCommitInput>("input"));
  const auto user = TRY(ctx.require_permission("education.students.manage"));
  return CommandAnswer::record(TRY(db_education_commit_import(ctx.db(), input, actor_of(user, ctx))));
}

}  // namespace

void register_education_import_commands(commands::CommandTable& table) {
  table.add("education_preview_import", preview_import);
  table.add("education_commit_import", commit_import);
}

}  // namespace pos::education
