// Stock-take sessions (create, list, status, count, approve, commit) and the
// older one-shot stock takes. The names stored as counter, reviewer,
// committer or starter are the signed-in user's; the names a screen sends are
// read and not trusted.
#include "stock/stock_commands.hpp"
#include "stock/stock_take_commit.hpp"
#include "stock/stock_take_count_store.hpp"
#include "stock/stock_take_session_store.hpp"
#include "stock/stock_take_store.hpp"

namespace pos::stock {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kAdjustKey = "inventory.adjust";
constexpr std::string_view kInventoryKey = "inventory";

Result<CommandAnswer> done(Result<void> result) {
  TRY(std::move(result));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> create_stock_take_session(CommandContext& ctx) {
  NewStockTakeSession input;
  TRY(ctx.arg<std::string>("startedBy"));
  input.notes = TRY(ctx.arg<std::string>("notes"));
  input.mode = TRY(ctx.arg<std::optional<std::string>>("mode"));
  input.name = TRY(ctx.arg<std::optional<std::string>>("name"));
  input.location = TRY(ctx.arg<std::optional<std::string>>("location"));
  input.assignees_json = TRY(ctx.arg<std::optional<std::string>>("assigneesJson"));
  input.priority = TRY(ctx.arg<std::optional<std::string>>("priority"));
  input.scope_json = TRY(ctx.arg<std::optional<std::string>>("scopeJson"));
  input.strategy = TRY(ctx.arg<std::optional<std::string>>("strategy"));
  input.approval_required = TRY(ctx.arg<std::optional<bool>>("approvalRequired"));
  input.started_by = TRY(ctx.require_permission(kAdjustKey)).name;
  return CommandAnswer(json::Value(TRY(db_create_stock_take_session(ctx.db(), input, ctx.now()))));
}

Result<CommandAnswer> list_stock_take_sessions(CommandContext& ctx) {
  TRY(ctx.require_permission(kInventoryKey));
  return CommandAnswer::record(TRY(db_list_stock_take_sessions(ctx.db())));
}

Result<CommandAnswer> set_stock_take_session_status(CommandContext& ctx) {
  const auto number = TRY(ctx.arg<std::string>("sessionNumber"));
  const auto status = TRY(ctx.arg<std::string>("status"));
  TRY(ctx.require_permission(kAdjustKey));
  return done(db_set_stock_take_session_status(ctx.db(), number, status, ctx.now()));
}

Result<CommandAnswer> cancel_stock_take_session(CommandContext& ctx) {
  const auto number = TRY(ctx.arg<std::string>("sessionNumber"));
  TRY(ctx.require_permission(kAdjustKey));
  return done(db_cancel_stock_take_session(ctx.db(), number, ctx.now()));
}

Result<CommandAnswer> add_stock_take_lines_batch(CommandContext& ctx) {
  const auto number = TRY(ctx.arg<std::string>("sessionNumber"));
  const auto lines = TRY(ctx.arg<std::string>("linesJson"));
  const auto user = TRY(ctx.require_permission(kAdjustKey));
  return done(db_add_stock_take_lines_batch(ctx.db(), number, lines, user.name, ctx.now()));
}

Result<CommandAnswer> list_stock_take_lines(CommandContext& ctx) {
  const auto number = TRY(ctx.arg<std::string>("sessionNumber"));
  TRY(ctx.require_permission(kInventoryKey));
  return CommandAnswer::record(TRY(db_list_stock_take_lines(ctx.db(), number)));
}

Result<CommandAnswer> approve_stock_take_lines(CommandContext& ctx) {
  const auto number = TRY(ctx.arg<std::string>("sessionNumber"));
  const auto ids = TRY(ctx.arg<std::string>("lineIdsJson"));
  TRY(ctx.arg<std::string>("reviewedBy"));
  const auto user = TRY(ctx.require_permission(kAdjustKey));
  return done(db_approve_stock_take_lines(ctx.db(), number, ids, user.name, ctx.now()));
}

Result<CommandAnswer> commit_stock_take_session(CommandContext& ctx) {
  const auto number = TRY(ctx.arg<std::string>("sessionNumber"));
  TRY(ctx.arg<std::string>("committedBy"));
  const auto user = TRY(ctx.require_permission(kAdjustKey));
  auto& services = ctx.services();
  return done(db_commit_stock_take_session(ctx.db(), number, user.name, [&services] { return services.now(); }));
}

// ---- one-shot stock takes

Result<CommandAnswer> create_stock_take(CommandContext& ctx) {
  NewStockTake take;
  take.session_id = TRY(ctx.arg<std::string>("sessionId"));
  take.name = TRY(ctx.arg<std::string>("name"));
  take.started_at = TRY(ctx.arg<std::string>("startedAt"));
  TRY(ctx.arg<std::string>("startedBy"));
  take.total_products = TRY(ctx.arg<std::int64_t>("totalProducts"));
  take.started_by = TRY(ctx.require_permission(kAdjustKey)).name;
  return CommandAnswer(json::Value(TRY(db_create_stock_take(ctx.db(), take))));
}

Result<CommandAnswer> update_stock_take(CommandContext& ctx) {
  const auto session_id = TRY(ctx.arg<std::string>("sessionId"));
  const auto counted = TRY(ctx.arg<std::int64_t>("countedProducts"));
  const auto discrepancies = TRY(ctx.arg<std::int64_t>("discrepancies"));
  const auto items = TRY(ctx.arg<std::string>("itemsJson"));
  TRY(ctx.require_permission(kAdjustKey));
  return done(db_update_stock_take(ctx.db(), session_id, counted, discrepancies, items));
}

Result<CommandAnswer> complete_stock_take(CommandContext& ctx) {
  const auto session_id = TRY(ctx.arg<std::string>("sessionId"));
  const auto completed_at = TRY(ctx.arg<std::string>("completedAt"));
  const auto notes = TRY(ctx.arg<std::string>("notes"));
  TRY(ctx.require_permission(kAdjustKey));
  return done(db_complete_stock_take(ctx.db(), session_id, completed_at, notes));
}

Result<CommandAnswer> finalize_stock_take(CommandContext& ctx) {
  const auto session_id = TRY(ctx.arg<std::string>("sessionId"));
  const auto completed_at = TRY(ctx.arg<std::string>("completedAt"));
  const auto notes = TRY(ctx.arg<std::string>("notes"));
  TRY(ctx.arg<std::string>("adjustedBy"));
  const auto user = TRY(ctx.require_permission(kAdjustKey));
  return done(db_finalize_stock_take(ctx.db(), session_id, completed_at, notes, user.name));
}

Result<CommandAnswer> get_all_stock_takes(CommandContext& ctx) {
  TRY(ctx.require_permission(kInventoryKey));
  return CommandAnswer::record(TRY(db_get_all_stock_takes(ctx.db())));
}

}  // namespace

void register_stock_take_commands(commands::CommandTable& table) {
  table.add("create_stock_take_session", create_stock_take_session);
  table.add("list_stock_take_sessions", list_stock_take_sessions);
  table.add("set_stock_take_session_status", set_stock_take_session_status);
  table.add("cancel_stock_take_session", cancel_stock_take_session);
  table.add("add_stock_take_lines_batch", add_stock_take_lines_batch);
  table.add("list_stock_take_lines", list_stock_take_lines);
  table.add("approve_stock_take_lines", approve_stock_take_lines);
  table.add("commit_stock_take_session", commit_stock_take_session);
  table.add("create_stock_take", create_stock_take);
  table.add("update_stock_take", update_stock_take);
  table.add("complete_stock_take", complete_stock_take);
  table.add("finalize_stock_take", finalize_stock_take);
  table.add("get_all_stock_takes", get_all_stock_takes);
}

}  // namespace pos::stock
