// The rental commands: contracts and the sale that books their revenue.
#include "rentals/rental_contract_store.hpp"
#include "rentals/rental_revenue_sale.hpp"
#include "rentals/rentals_commands.hpp"

namespace pos::rentals {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> create_rental_contract(CommandContext& ctx) {
  const auto rental = TRY(ctx.arg<RentalContractInput>("rental"));
  TRY(ctx.require_permission("sales.create"));
  return CommandAnswer(json::Value(TRY(db_create_rental_contract(ctx.db(), rental))));
}

Result<CommandAnswer> update_rental_contract(CommandContext& ctx) {
  const auto rental = TRY(ctx.arg<RentalContractInput>("rental"));
  TRY(ctx.require_permission("sales.create"));
  TRY(db_update_rental_contract(ctx.db(), rental));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_rental_contract(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("sales.delete"));
  TRY(db_delete_rental_contract(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> mark_rental_returned(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  RentalReturn settlement;
  settlement.condition_in_notes = TRY(ctx.arg<std::optional<std::string>>("conditionInNotes"));
  settlement.late_fee_cents = TRY(ctx.arg<std::int64_t>("lateFeeCents"));
  settlement.damage_deduction_cents = TRY(ctx.arg<std::int64_t>("damageDeductionCents"));
  settlement.refund_cents = TRY(ctx.arg<std::int64_t>("refundCents"));
  settlement.balance_due_cents = TRY(ctx.arg<std::int64_t>("balanceDueCents"));
  settlement.returned_at = TRY(ctx.arg<std::string>("returnedAt"));
  TRY(ctx.require_permission("sales.create"));
  TRY(db_mark_rental_returned(ctx.db(), id, settlement));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> mark_rental_lost(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("inventory.adjust"));
  TRY(db_mark_rental_lost(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> update_overdue_rental_statuses(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer(json::Value(TRY(db_update_overdue_rental_statuses(ctx.db(), ctx.now()))));
}

Result<CommandAnswer> get_rental_contract(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_session());
  const auto contract = TRY(db_get_rental_contract(ctx.db(), id));
  if (!contract) return CommandAnswer(json::Value());
  return CommandAnswer::record(*contract);
}

Result<CommandAnswer> list_rental_contracts(CommandContext& ctx) {
  const auto filter = TRY(ctx.arg<std::optional<std::string>>("statusFilter"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_list_rental_contracts(ctx.db(), filter)));
}

Result<CommandAnswer> create_rental_revenue_sale(CommandContext& ctx) {
  RentalRevenue revenue;
  revenue.rental_id = TRY(ctx.arg<std::int64_t>("rentalId"));
  revenue.label = TRY(ctx.arg<std::string>("label"));
  revenue.amount_cents = TRY(ctx.arg<std::int64_t>("amountCents"));
  revenue.payment_method = TRY(ctx.arg<std::string>("paymentMethod"));
  revenue.count_in_shift = TRY(ctx.arg<bool>("countInShift"));
  TRY(ctx.require_permission("sales.create"));
  return CommandAnswer(json::Value(TRY(db_create_rental_revenue_sale(ctx.db(), revenue))));
}

}  // namespace

void register_rental_commands(commands::CommandTable& table) {
  table.add("create_rental_contract", create_rental_contract);
  table.add("update_rental_contract", update_rental_contract);
  table.add("delete_rental_contract", delete_rental_contract);
  table.add("mark_rental_returned", mark_rental_returned);
  table.add("mark_rental_lost", mark_rental_lost);
  table.add("update_overdue_rental_statuses", update_overdue_rental_statuses);
  table.add("get_rental_contract", get_rental_contract);
  table.add("list_rental_contracts", list_rental_contracts);
  table.add("create_rental_revenue_sale", create_rental_revenue_sale);
}

}  // namespace pos::rentals
