// The owner's client fetches queued summaries, and the queue can be shown.
#include "commands/command_context.hpp"
#include "json/json.hpp"
#include "staff/mobile_outbox_store.hpp"
#include "staff/owner_alert_command_groups.hpp"

namespace pos::staff {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::int64_t kDefaultOutboxListLimit = 50;

Result<CommandAnswer> pull_mobile_summary(CommandContext& ctx) {
  TRY(ctx.require_permission("accounts.view_others"));
  const auto pulled = TRY(db_pull_mobile_summary(ctx.db(), ctx.now()));
  if (!pulled) return json::Value();
  auto payload = json::parse_json_value_text(pulled->payload_json);
  return json::Value::object({{"id", json::Value(pulled->id)},
                              {"payload_id", json::Value(pulled->payload_id)},
                              {"payload", payload ? std::move(*payload) : json::Value()}});
}

Result<CommandAnswer> list_mobile_outbox(CommandContext& ctx) {
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  TRY(ctx.require_permission("accounts.view_others"));
  auto rows = TRY(db_list_mobile_outbox(ctx.db(), limit.value_or(kDefaultOutboxListLimit)));
  return json::Value(json::Array(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())));
}

}  // namespace

void register_mobile_outbox_commands(commands::CommandTable& table) {
  table.add("pull_mobile_summary", pull_mobile_summary);
  table.add("list_mobile_outbox", list_mobile_outbox);
}

}  // namespace pos::staff
