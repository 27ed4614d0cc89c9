// Per signal type: the in-app and phone switches.
#include "commands/command_context.hpp"
#include "staff/behavior_signal.hpp"
#include "staff/delivery_preference_store.hpp"
#include "staff/shift_exception_command_groups.hpp"

namespace pos::staff {
namespace {

using commands::CommandContext;

Result<json::Value> get_signal_delivery_pref(CommandContext& ctx) {
  const auto signal_type = TRY(ctx.arg<std::string>("signalType"));
  TRY(ctx.require_session());
  const auto pref = TRY(db_get_signal_delivery_pref(ctx.db(), signal_type));
  json::Object object;
  object.set("in_app", json::Value(pref.in_app));
  object.set("mobile", json::Value(pref.mobile));
  return json::Value(std::move(object));
}

Result<json::Value> set_signal_delivery_pref(CommandContext& ctx) {
  const auto signal_type = TRY(ctx.arg<std::string>("signalType"));
  const auto in_app = TRY(ctx.arg<bool>("inApp"));
  const auto mobile = TRY(ctx.arg<bool>("mobile"));
  TRY(ctx.require_permission("accounts.permissions"));
  if (!find_signal_kind(signal_type)) return fail(unknown_signal_type_text(signal_type));
  TRY(db_set_signal_delivery_pref(ctx.db(), signal_type, in_app, mobile));
  return json::Value();
}

Result<json::Value> list_signal_delivery_prefs(CommandContext& ctx) {
  TRY(ctx.require_session());
  auto rows = TRY(db_list_signal_delivery_prefs(ctx.db()));
  return json::Value(json::Array(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())));
}

}  // namespace

void register_delivery_preference_commands(commands::CommandTable& table) {
  table.add("get_signal_delivery_pref", get_signal_delivery_pref);
  table.add("set_signal_delivery_pref", set_signal_delivery_pref);
  table.add("list_signal_delivery_prefs", list_signal_delivery_prefs);
}

}  // namespace pos::staff
