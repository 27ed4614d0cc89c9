// The owner's mobile summary on demand: built for today and queued for
// delivery like the periodic one.
#include "commands/command_context.hpp"
#include "staff/mobile_summary.hpp"
#include "staff/performance_numbers.hpp"
#include "staff/performance_command_groups.hpp"

namespace pos::staff {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> get_mobile_summary(CommandContext& ctx) {
  TRY(ctx.require_permission("accounts.view_others"));
  const double min_amount = read_mobile_min_amount(ctx.db());
  if (!mobile_min_amount_in_range(min_amount)) {
    return fail("mobile_min_amount " + shortest_number_text(min_amount) + " is outside the [0.00, 999999.99] range");
  }
  const std::string channel = read_mobile_channel(ctx.db());
  const MobileSummaryPayload payload = TRY(build_mobile_summary(ctx.db(), Period::today(), min_amount, ctx.now()));
  std::string text = json::to_text(payload);
  if (auto queued = mobile_summary_enqueue()(ctx.db(), payload.payload_id, text, channel); !queued) {
    return fail("enqueue: " + queued.error().message);
  }
  return CommandAnswer::json_text(std::move(text));
}

}  // namespace

void register_mobile_summary_commands(commands::CommandTable& table) {
  table.add("get_mobile_summary", get_mobile_summary);
}

}  // namespace pos::staff
