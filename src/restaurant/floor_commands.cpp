// Floors, floor tables and their merge groups. Every change needs
// `table_management.manage`, except the live state of a table, which the
// staff who seat and serve (`table_management.assign`) also write. The lists
// need a signed-in session.
#include <cstdint>
#include <string>
#include <vector>

#include "restaurant/floor_store.hpp"
#include "restaurant/floor_table_store.hpp"
#include "restaurant/restaurant_commands.hpp"
#include "restaurant/table_merge_store.hpp"

namespace pos::restaurant {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kManage = "table_management.manage";
constexpr std::string_view kAssign = "table_management.assign";

Result<CommandAnswer> create_floor(CommandContext& ctx) {
  const auto name = TRY(ctx.arg<std::string>("name"));
  const auto sort_order = TRY(ctx.arg<std::int32_t>("sortOrder"));
  TRY(ctx.require_permission(kManage));
  return CommandAnswer(json::Value(TRY(db_create_floor(ctx.db(), name, sort_order))));
}

Result<CommandAnswer> rename_floor(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto name = TRY(ctx.arg<std::string>("name"));
  TRY(ctx.require_permission(kManage));
  TRY(db_rename_floor(ctx.db(), id, name));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_floor(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission(kManage));
  TRY(db_delete_floor(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_all_floors(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_get_all_floors(ctx.db())));
}

Result<CommandAnswer> create_floor_table(CommandContext& ctx) {
  NewFloorTable table;
  table.number = TRY(ctx.arg<std::int32_t>("number"));
  table.name = TRY(ctx.arg<std::string>("name"));
  table.capacity = TRY(ctx.arg<std::int32_t>("capacity"));
  table.shape = TRY(ctx.arg<std::string>("shape"));
  table.floor_id = TRY(ctx.arg<std::int64_t>("floorId"));
  table.x = TRY(ctx.arg<double>("x"));
  table.y = TRY(ctx.arg<double>("y"));
  table.width = TRY(ctx.arg<double>("width"));
  table.height = TRY(ctx.arg<double>("height"));
  table.rotation = TRY(ctx.arg<double>("rotation"));
  table.server_id = TRY(ctx.arg<std::int64_t>("serverId"));
  table.server_name = TRY(ctx.arg<std::string>("serverName"));
  table.color = TRY(ctx.arg<std::string>("color"));
  table.notes = TRY(ctx.arg<std::string>("notes"));
  TRY(ctx.require_permission(kManage));
  return CommandAnswer(json::Value(TRY(db_create_floor_table(ctx.db(), table))));
}

Result<CommandAnswer> delete_floor_table(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission(kManage));
  TRY(db_delete_floor_table(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_all_tables(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_get_all_tables(ctx.db())));
}

Result<CommandAnswer> get_floor_tables(CommandContext& ctx) {
  const auto floor_id = TRY(ctx.arg<std::int64_t>("floorId"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_get_floor_tables(ctx.db(), floor_id)));
}

Result<CommandAnswer> update_floor_table(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  FloorTableLiveState state;
  state.status = TRY(ctx.arg<std::string>("status"));
  state.current_order_id = TRY(ctx.arg<std::string>("currentOrderId"));
  state.current_guests = TRY(ctx.arg<std::int32_t>("currentGuests"));
  state.seated_at = TRY(ctx.arg<std::string>("seatedAt"));
  state.server_id = TRY(ctx.arg<std::int64_t>("serverId"));
  state.server_name = TRY(ctx.arg<std::string>("serverName"));
  state.merged_with = TRY(ctx.arg<std::string>("mergedWith"));
  state.notes = TRY(ctx.arg<std::string>("notes"));
  TRY(ctx.require_any_permission({kAssign, kManage}));
  TRY(db_update_floor_table(ctx.db(), id, state));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> update_floor_table_details(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  FloorTableDetails details;
  details.number = TRY(ctx.arg<std::int32_t>("number"));
  details.name = TRY(ctx.arg<std::string>("name"));
  details.capacity = TRY(ctx.arg<std::int32_t>("capacity"));
  details.shape = TRY(ctx.arg<std::string>("shape"));
  details.color = TRY(ctx.arg<std::string>("color"));
  TRY(ctx.require_permission(kManage));
  TRY(db_update_floor_table_details(ctx.db(), id, details));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> update_floor_table_capacity(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto capacity = TRY(ctx.arg<std::int32_t>("capacity"));
  TRY(ctx.require_permission(kManage));
  TRY(db_update_floor_table_capacity(ctx.db(), id, capacity));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> update_floor_table_position(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  FloorTablePosition position;
  position.x = TRY(ctx.arg<double>("x"));
  position.y = TRY(ctx.arg<double>("y"));
  position.width = TRY(ctx.arg<double>("width"));
  position.height = TRY(ctx.arg<double>("height"));
  position.rotation = TRY(ctx.arg<double>("rotation"));
  TRY(ctx.require_permission(kManage));
  TRY(db_update_floor_table_position(ctx.db(), id, position));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> merge_floor_tables(CommandContext& ctx) {
  const auto primary_id = TRY(ctx.arg<std::int64_t>("primaryId"));
  const auto secondary_ids = TRY(ctx.arg<std::vector<std::int64_t>>("secondaryIds"));
  TRY(ctx.require_permission(kManage));
  TRY(db_merge_floor_tables(ctx.db(), primary_id, secondary_ids));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> unmerge_floor_table(CommandContext& ctx) {
  const auto table_id = TRY(ctx.arg<std::int64_t>("tableId"));
  TRY(ctx.require_permission(kManage));
  TRY(db_unmerge_floor_table(ctx.db(), table_id));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_floor_commands(commands::CommandTable& table) {
  table.add("create_floor", create_floor);
  table.add("rename_floor", rename_floor);
  table.add("delete_floor", delete_floor);
  table.add("get_all_floors", get_all_floors);
  table.add("create_floor_table", create_floor_table);
  table.add("delete_floor_table", delete_floor_table);
  table.add("get_all_tables", get_all_tables);
  table.add("get_floor_tables", get_floor_tables);
  table.add("update_floor_table", update_floor_table);
  table.add("update_floor_table_details", update_floor_table_details);
  table.add("update_floor_table_capacity", update_floor_table_capacity);
  table.add("update_floor_table_position", update_floor_table_position);
  table.add("merge_floor_tables", merge_floor_tables);
  table.add("unmerge_floor_table", unmerge_floor_table);
}

}  // namespace pos::restaurant
