// The table-session commands: open, close, read the open session of a table,
// transfer and merge. The acting user is always the signed-in one.
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/command_context.hpp"
#include "restaurant/restaurant_commands.hpp"
#include "restaurant/session_transfer.hpp"
#include "restaurant/table_session_store.hpp"

namespace pos::restaurant {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

ActingUser actor_of(const commands::SessionUser& user) { return ActingUser{user.id, user.name, user.role}; }

Result<CommandAnswer> open_session_command(CommandContext& ctx) {
  const auto table_id = TRY(ctx.arg<std::int64_t>("tableId"));
  const auto server_id = TRY(ctx.arg<std::optional<std::int64_t>>("serverId"));
  const auto guest_count = TRY(ctx.arg<std::optional<std::int32_t>>("guestCount"));
  const auto reservation_id = TRY(ctx.arg<std::optional<std::int64_t>>("reservationId"));
  const auto user = TRY(ctx.require_permission("restaurant.open_table"));
  const auto session = TRY(db_restaurant_open_table_session(ctx.db(), actor_of(user), table_id, server_id,
                                                            guest_count.value_or(1), reservation_id));
  return CommandAnswer::json_text(json_text_from_table_session(session));
}

Result<CommandAnswer> close_session_command(CommandContext& ctx) {
  const auto session_id = TRY(ctx.arg<std::int64_t>("sessionId"));
  const auto user = TRY(ctx.require_permission("restaurant.open_table"));
  const auto session = TRY(db_restaurant_close_table_session(ctx.db(), actor_of(user), session_id));
  return CommandAnswer::json_text(json_text_from_table_session(session));
}

Result<CommandAnswer> active_session_command(CommandContext& ctx) {
  const auto table_id = TRY(ctx.arg<std::int64_t>("tableId"));
  TRY(ctx.require_session());
  const auto session = TRY(db_restaurant_get_active_session_for_table(ctx.db(), table_id));
  return CommandAnswer::json_text(json_text_from_optional_table_session(session));
}

Result<CommandAnswer> transfer_session_command(CommandContext& ctx) {
  const auto from_table_id = TRY(ctx.arg<std::int64_t>("fromTableId"));
  const auto to_table_id = TRY(ctx.arg<std::int64_t>("toTableId"));
  const auto user = TRY(ctx.require_permission("restaurant.transfer_table"));
  const auto session = TRY(db_restaurant_transfer_table_session(ctx.db(), actor_of(user), from_table_id, to_table_id));
  return CommandAnswer::json_text(json_text_from_table_session(session));
}

Result<CommandAnswer> merge_sessions_command(CommandContext& ctx) {
  const auto target_table_id = TRY(ctx.arg<std::int64_t>("targetTableId"));
  const auto source_table_ids = TRY(ctx.arg<std::vector<std::int64_t>>("sourceTableIds"));
  const auto user = TRY(ctx.require_permission("restaurant.merge_table"));
  const auto session =
      TRY(db_restaurant_merge_table_sessions(ctx.db(), actor_of(user), target_table_id, source_table_ids));
  return CommandAnswer::json_text(json_text_from_table_session(session));
}

}  // namespace

void register_table_session_commands(commands::CommandTable& table) {
  table.add("restaurant_open_table_session", open_session_command);
  table.add("restaurant_close_table_session", close_session_command);
  table.add("restaurant_get_active_session_for_table", active_session_command);
  table.add("restaurant_transfer_table_session", transfer_session_command);
  table.add("restaurant_merge_table_sessions", merge_sessions_command);
}

}  // namespace pos::restaurant
