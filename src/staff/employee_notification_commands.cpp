// The signed-in employee's own notifications; no command reaches another's.
#include "commands/command_context.hpp"
#include "staff/employee_notification_store.hpp"
#include "staff/shift_exception_command_groups.hpp"

namespace pos::staff {
namespace {

using commands::CommandContext;

Result<json::Value> list_my_notifications(CommandContext& ctx) {
  const auto unread_only = TRY(ctx.arg<std::optional<bool>>("unreadOnly"));
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  const auto user = TRY(ctx.require_session());
  auto rows = TRY(db_list_my_notifications(ctx.db(), user.id, unread_only.value_or(true), limit.value_or(20)));
  return json::Value(json::Array(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())));
}

Result<json::Value> count_my_unread_notifications(CommandContext& ctx) {
  const auto user = TRY(ctx.require_session());
  return json::Value(TRY(db_count_my_unread_notifications(ctx.db(), user.id)));
}

// A repeat answers null and changes nothing; an id that is not the caller's
// (unknown or another user's) is "Notification not found".
Result<json::Value> answer_change(CommandContext& ctx, std::int64_t id, std::int64_t user_id, std::int64_t changed) {
  if (changed == 0 && !TRY(db_is_my_notification(ctx.db(), id, user_id))) return fail("Notification not found");
  return json::Value();
}

Result<json::Value> mark_my_notification_read(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("notificationId"));
  const auto user = TRY(ctx.require_session());
  return answer_change(ctx, id, user.id, TRY(db_mark_my_notification_read(ctx.db(), id, user.id)));
}

Result<json::Value> dismiss_my_notification(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("notificationId"));
  const auto user = TRY(ctx.require_session());
  return answer_change(ctx, id, user.id, TRY(db_dismiss_my_notification(ctx.db(), id, user.id)));
}

}  // namespace

void register_employee_notification_commands(commands::CommandTable& table) {
  table.add("list_my_notifications", list_my_notifications);
  table.add("count_my_unread_notifications", count_my_unread_notifications);
  table.add("mark_my_notification_read", mark_my_notification_read);
  table.add("dismiss_my_notification", dismiss_my_notification);
}

}  // namespace pos::staff
