// The owner's alert queue and the daily alert budget. Alerts are the owner's
// view of all staff: reading needs "alerts.view", dismissing "alerts.dismiss";
// there is no own-data exception.
#include "commands/command_context.hpp"
#include "json/json.hpp"
#include "staff/alert_budget.hpp"
#include "staff/owner_alert_command_groups.hpp"
#include "staff/owner_alert_store.hpp"
#include "staff/staff_commands.hpp"

namespace pos::staff {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::int64_t kDefaultAlertListLimit = 200;

Result<CommandAnswer> list_owner_alerts(CommandContext& ctx) {
  const auto unread_only = TRY(ctx.arg<std::optional<bool>>("unreadOnly"));
  const auto since = TRY(ctx.arg<std::optional<std::string>>("sinceIso"));
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  TRY(ctx.require_permission("alerts.view"));
  auto alerts = TRY(db_list_owner_alerts(ctx.db(), unread_only.value_or(false), since,
                                         limit.value_or(kDefaultAlertListLimit)));
  return json::Value(json::Array(std::make_move_iterator(alerts.begin()), std::make_move_iterator(alerts.end())));
}

Result<CommandAnswer> count_unread_owner_alerts(CommandContext& ctx) {
  TRY(ctx.require_permission("alerts.view"));
  return json::Value(TRY(db_count_unread_owner_alerts(ctx.db())));
}

Result<CommandAnswer> mark_alert_read(CommandContext& ctx) {
  const auto alert_id = TRY(ctx.arg<std::int64_t>("alertId"));
  TRY(ctx.require_permission("alerts.view"));
  TRY(db_mark_alert_read(ctx.db(), alert_id));
  return json::Value();
}

Result<CommandAnswer> dismiss_alert(CommandContext& ctx) {
  const auto alert_id = TRY(ctx.arg<std::int64_t>("alertId"));
  const auto user = TRY(ctx.require_permission("alerts.dismiss"));
  TRY(db_dismiss_alert(ctx.db(), alert_id, user.name, ctx.now()));
  return json::Value();
}

Result<CommandAnswer> get_alert_budget(CommandContext& ctx) {
  TRY(ctx.require_session());
  return json::Value(read_alert_budget(ctx.db()));
}

Result<CommandAnswer> set_alert_budget(CommandContext& ctx) {
  const auto value = TRY(ctx.arg<std::int64_t>("value"));
  TRY(ctx.require_permission("settings.general"));
  return json::Value(TRY(write_alert_budget(ctx.db(), value)));
}

}  // namespace

void register_owner_alert_commands(commands::CommandTable& table) {
  table.add("list_owner_alerts", list_owner_alerts);
  table.add("count_unread_owner_alerts", count_unread_owner_alerts);
  table.add("mark_alert_read", mark_alert_read);
  table.add("dismiss_alert", dismiss_alert);
  table.add("get_alert_budget", get_alert_budget);
  table.add("set_alert_budget", set_alert_budget);
  register_sales_goal_commands(table);
  register_mobile_outbox_commands(table);
}

}  // namespace pos::staff
