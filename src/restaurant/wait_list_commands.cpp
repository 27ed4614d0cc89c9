// Commands of the wait list. Every one needs a signed-in, active user and no
// permission key; `entry` and `data` take any JSON value.
#include "restaurant/wait_list_commands.hpp"

#include "commands/command_context.hpp"
#include "json/json.hpp"
#include "restaurant/wait_list_store.hpp"

namespace pos::restaurant {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<json::Value> add_wait_list_entry(CommandContext& ctx) {
  const auto entry = TRY(ctx.arg<json::Value>("entry"));
  TRY(ctx.require_session());
  return json::Value(TRY(db_add_wait_list_entry(ctx.db(), entry)));
}

Result<json::Value> update_wait_list_entry(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("entryId"));
  const auto data = TRY(ctx.arg<json::Value>("data"));
  TRY(ctx.require_session());
  TRY(db_update_wait_list_entry(ctx.db(), id, data));
  return json::Value();
}

Result<json::Value> seat_wait_list_entry(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("entryId"));
  TRY(ctx.require_session());
  TRY(db_seat_wait_list_entry(ctx.db(), id));
  return json::Value();
}

Result<json::Value> remove_wait_list_entry(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("entryId"));
  TRY(ctx.require_session());
  TRY(db_remove_wait_list_entry(ctx.db(), id));
  return json::Value();
}

Result<CommandAnswer> list_active_wait_list(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_list_active_wait_list(ctx.db())));
}

}  // namespace

void register_wait_list_commands(commands::CommandTable& table) {
  table.add("add_wait_list_entry", add_wait_list_entry);
  table.add("update_wait_list_entry", update_wait_list_entry);
  table.add("seat_wait_list_entry", seat_wait_list_entry);
  table.add("remove_wait_list_entry", remove_wait_list_entry);
  table.add("list_active_wait_list", list_active_wait_list);
}

}  // namespace pos::restaurant
