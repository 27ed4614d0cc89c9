// Commands of reservations (and, through the same group, the wait list).
// Changes need "table_management.assign"; the listings need a signed-in user
// holding "table_management", since they show guests' names and numbers.
#include "commands/command_context.hpp"
#include "json/json.hpp"
#include "restaurant/reservation_store.hpp"
#include "restaurant/restaurant_commands.hpp"
#include "restaurant/wait_list_commands.hpp"

namespace pos::restaurant {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kAssignKey = "table_management.assign";
constexpr std::string_view kViewKey = "table_management";

Result<json::Value> create_reservation(CommandContext& ctx) {
  NewReservation b;
  b.table_id = TRY(ctx.arg<std::int64_t>("tableId"));
  b.customer_name = TRY(ctx.arg<std::string>("customerName"));
  b.customer_phone = TRY(ctx.arg<std::string>("customerPhone"));
  b.party_size = TRY(ctx.arg<std::int32_t>("partySize"));
  b.reserved_date = TRY(ctx.arg<std::string>("reservedDate"));
  b.reserved_time = TRY(ctx.arg<std::string>("reservedTime"));
  b.duration_minutes = TRY(ctx.arg<std::int32_t>("durationMinutes"));
  b.notes = TRY(ctx.arg<std::string>("notes"));
  b.reserved_at_utc = TRY(ctx.arg<std::string>("reservedAtUtc"));
  b.timezone_name = TRY(ctx.arg<std::string>("timezoneName"));
  TRY(ctx.require_permission(kAssignKey));
  return json::Value(TRY(db_create_reservation(ctx.db(), b)));
}

Result<json::Value> update_reservation_status(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto status = TRY(ctx.arg<std::string>("status"));
  TRY(ctx.require_permission(kAssignKey));
  TRY(db_update_reservation_status(ctx.db(), id, status));
  return json::Value();
}

Result<json::Value> delete_reservation(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission(kAssignKey));
  TRY(db_delete_reservation(ctx.db(), id));
  return json::Value();
}

Result<CommandAnswer> get_all_reservations(CommandContext& ctx) {
  TRY(ctx.require_permission(kViewKey));
  return CommandAnswer::record(TRY(db_get_all_reservations(ctx.db())));
}

Result<CommandAnswer> get_reservations_by_date(CommandContext& ctx) {
  const auto date = TRY(ctx.arg<std::string>("date"));
  TRY(ctx.require_permission(kViewKey));
  return CommandAnswer::record(TRY(db_get_reservations_by_date(ctx.db(), date)));
}

}  // namespace

void register_reservation_commands(commands::CommandTable& table) {
  table.add("db_create_reservation", create_reservation);
  table.add("db_update_reservation_status", update_reservation_status);
  table.add("delete_reservation", delete_reservation);
  table.add("get_all_reservations", get_all_reservations);
  table.add("get_reservations_by_date", get_reservations_by_date);
  register_wait_list_commands(table);
}

}  // namespace pos::restaurant
