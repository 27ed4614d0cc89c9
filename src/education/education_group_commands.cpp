// Groups: create, change, move through their statuses, page through, open one.
#include "commands/command_context.hpp"
#include "education/education_command_frame.hpp"
#include "education/education_commands.hpp"
#include "education/group_detail.hpp"
#include "education/group_query.hpp"
#include "education/group_store.hpp"

namespace pos::education {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kView = "education.groups.view";
constexpr std::string_view kManage = "education.groups.manage";
constexpr std::int64_t kDefaultGroupPageSize = 50;

Result<CommandAnswer> create_group(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationGroupInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return CommandAnswer::record(TRY(db_education_create_group(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> update_group(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationGroupUpdateInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return CommandAnswer::record(TRY(db_education_update_group(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> update_group_status(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationGroupStatusInput>("input"));
  const auto user = TRY(ctx.require_permission(kManage));
  return json::Value(TRY(db_education_update_group_status(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> list_groups(CommandContext& ctx) {
  GroupListFilter filter;
  filter.status = TRY(ctx.arg<std::optional<std::string>>("status"));
  filter.search = TRY(ctx.arg<std::optional<std::string>>("query"));
  filter.before_updated_at = TRY(ctx.arg<std::optional<std::string>>("beforeUpdatedAt"));
  filter.before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  filter.limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit")).value_or(kDefaultGroupPageSize);
  TRY(ctx.require_permission(kView));
  return CommandAnswer::record(TRY(db_education_list_groups(ctx.db(), filter)));
}

Result<CommandAnswer> get_group_detail(CommandContext& ctx) {
  const auto group_id = TRY(ctx.arg<std::string>("groupId"));
  TRY(ctx.require_permission(kView));
  return CommandAnswer::record(TRY(db_education_get_group_detail(ctx.db(), group_id, ctx.now())));
}

}  // namespace

void register_education_group_commands(commands::CommandTable& table) {
  table.add("education_create_group", create_group);
  table.add("education_update_group", update_group);
  table.add("education_update_group_status", update_group_status);
  table.add("education_list_groups", list_groups);
  table.add("education_get_group_detail", get_group_detail);
}

}  // namespace pos::education
