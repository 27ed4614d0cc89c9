// Stored behaviour signals, the signal catalogue and its switches.
#include "commands/command_context.hpp"
#include "staff/behavior_signal.hpp"
#include "staff/shift_exception_command_groups.hpp"
#include "staff/signal_store.hpp"

namespace pos::staff {
namespace {

using commands::CommandContext;

json::Value array_of(std::vector<json::Value> rows) {
  return json::Value(json::Array(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())));
}

Result<json::Value> get_behavior_signals(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto period_start = TRY(ctx.arg<std::string>("periodStart"));
  const auto period_end = TRY(ctx.arg<std::string>("periodEnd"));
  const auto user = TRY(ctx.require_session());
  if (user_id != user.id) TRY(ctx.require_permission("accounts.view_others"));
  return array_of(TRY(db_get_behavior_signals(ctx.db(), user_id, period_start, period_end)));
}

Result<json::Value> set_behavior_signal_enabled(CommandContext& ctx) {
  const auto signal_type = TRY(ctx.arg<std::string>("signalType"));
  const auto enabled = TRY(ctx.arg<bool>("enabled"));
  TRY(ctx.require_permission("accounts.permissions"));
  if (!find_signal_kind(signal_type)) return fail(unknown_signal_type_text(signal_type));
  TRY(db_set_behavior_signal_enabled(ctx.db(), signal_type, !enabled));
  return json::Value();
}

Result<json::Value> list_behavior_signal_catalog(CommandContext& ctx) {
  TRY(ctx.require_session());
  json::Array entries;
  for (const auto& kind : kSignalCatalog) {
    json::Object entry;
    entry.set("signal_type", json::Value(kind.name));
    entry.set("disabled", json::Value(is_behavior_signal_disabled(ctx.db(), kind.name)));
    entries.emplace_back(std::move(entry));
  }
  return json::Value(std::move(entries));
}

}  // namespace

void register_signal_commands(commands::CommandTable& table) {
  table.add("get_behavior_signals", get_behavior_signals);
  table.add("set_behavior_signal_enabled", set_behavior_signal_enabled);
  table.add("list_behavior_signal_catalog", list_behavior_signal_catalog);
}

}  // namespace pos::staff
