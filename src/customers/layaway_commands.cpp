// The layaway commands: open, pay, complete and cancel (permission
// "sales.create"), and the reads that need only a signed-in user. The user
// recorded as creator and cashier is always the signed-in one; the ids the
// page sends ("created_by", "cashierId") are read for their type only.
#include "customers/customer_commands.hpp"
#include "customers/layaway_store.hpp"

namespace pos::customers {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kLayawayKey = "sales.create";

Result<CommandAnswer> layaway_create(CommandContext& ctx) {
  auto input = TRY(ctx.arg<LayawayInput>("input"));
  const auto user = TRY(ctx.require_permission(kLayawayKey));
  input.created_by = user.id;
  return CommandAnswer::record(TRY(db_layaway_create(ctx.db(), input)));
}

Result<CommandAnswer> layaway_pay(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto amount_cents = TRY(ctx.arg<std::int64_t>("amountCents"));
  const auto method = TRY(ctx.arg<std::optional<std::string>>("method"));
  const auto reference = TRY(ctx.arg<std::optional<std::string>>("reference"));
  TRY(ctx.arg<std::optional<std::int64_t>>("cashierId"));
  const auto user = TRY(ctx.require_permission(kLayawayKey));
  return CommandAnswer::record(TRY(db_layaway_pay(ctx.db(), id, amount_cents, method, reference, user.id)));
}

Result<CommandAnswer> layaway_complete(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto sale_id = TRY(ctx.arg<std::optional<std::int64_t>>("finalizedSaleId"));
  TRY(ctx.require_permission(kLayawayKey));
  return CommandAnswer::record(TRY(db_layaway_complete(ctx.db(), id, sale_id)));
}

Result<CommandAnswer> layaway_cancel(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto fee_cents = TRY(ctx.arg<std::optional<std::int64_t>>("cancellationFeeCents"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  TRY(ctx.require_permission(kLayawayKey));
  return CommandAnswer::record(TRY(db_layaway_cancel(ctx.db(), id, fee_cents.value_or(0), reason)));
}

Result<CommandAnswer> layaway_list(CommandContext& ctx) {
  const auto status_filter = TRY(ctx.arg<std::optional<std::string>>("statusFilter"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_layaway_list(ctx.db(), status_filter)));
}

Result<CommandAnswer> layaway_get(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_layaway_get(ctx.db(), id)));
}

Result<CommandAnswer> layaway_payments(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_layaway_payments(ctx.db(), id)));
}

}  // namespace

void register_layaway_commands(commands::CommandTable& table) {
  table.add("layaway_create", layaway_create);
  table.add("layaway_pay", layaway_pay);
  table.add("layaway_complete", layaway_complete);
  table.add("layaway_cancel", layaway_cancel);
  table.add("layaway_list", layaway_list);
  table.add("layaway_get", layaway_get);
  table.add("layaway_payments", layaway_payments);
}

}  // namespace pos::customers
