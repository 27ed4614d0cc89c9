#include "checkout/lifecycle_commands.hpp"

#include "checkout/lifecycle_store.hpp"

namespace pos::checkout {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

// Sold devices name sales and IMEIs, and clearing changes state: signed-in
// checkout users only (the permission guard also demands the session).
constexpr std::string_view kCheckoutKey = "checkout";

Result<CommandAnswer> drain_pending_lifecycle_updates(CommandContext& ctx) {
  TRY(ctx.require_permission(kCheckoutKey));
  return CommandAnswer::record(TRY(list_pending_lifecycle_updates(ctx.db())));
}

Result<CommandAnswer> clear_pending_lifecycle_update_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission(kCheckoutKey));
  TRY(clear_pending_lifecycle_update(ctx.db(), id));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_lifecycle_commands(commands::CommandTable& table) {
  table.add("drain_pending_lifecycle_updates", drain_pending_lifecycle_updates);
  table.add("clear_pending_lifecycle_update", clear_pending_lifecycle_update_command);
}

}  // namespace pos::checkout
