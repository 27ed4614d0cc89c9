// The commands of the register shift's day: opening, feeding and closing a
// shift, and its X and Z reports. The names a shift records (who opened,
// closed or finalised it) are the signed-in user's; the names the caller
// sends are read and left aside.
#include "register/cash_movement_commands.hpp"
#include "register/register_commands.hpp"
#include "register/shift_close.hpp"
#include "register/shift_store.hpp"
#include "register/x_report.hpp"
#include "register/z_report.hpp"

namespace pos::register_shifts {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> create_register_shift(CommandContext& ctx) {
  const auto shift_id = TRY(ctx.arg<std::string>("shiftId"));
  const auto opened_at = TRY(ctx.arg<std::string>("openedAt"));
  const auto opening_balance = TRY(ctx.arg<double>("openingBalance"));
  TRY(ctx.arg<std::string>("openedBy"));
  const auto user = TRY(ctx.require_permission("cash_drawer.open_close"));
  const auto id = TRY(db_create_register_shift(ctx.db(), shift_id, opened_at, opening_balance, user.name));
  return CommandAnswer(json::Value(id));
}

Result<CommandAnswer> get_active_register_shift(CommandContext& ctx) {
  TRY(ctx.require_permission("cash_drawer"));
  return CommandAnswer::record(TRY(db_get_active_register_shift(ctx.db())));
}

Result<CommandAnswer> get_all_register_shifts(CommandContext& ctx) {
  TRY(ctx.require_permission("cash_drawer"));
  return CommandAnswer::record(TRY(db_get_all_register_shifts(ctx.db())));
}

Result<CommandAnswer> record_sale_in_shift(CommandContext& ctx) {
  const auto amount = TRY(ctx.arg<double>("amount"));
  const auto method = TRY(ctx.arg<std::string>("method"));
  TRY(ctx.require_permission("cash_drawer.open_close"));
  TRY(add_sale_to_open_shift(ctx.db(), amount, method));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> record_refund_in_shift(CommandContext& ctx) {
  const auto amount = TRY(ctx.arg<double>("amount"));
  TRY(ctx.require_permission("cash_drawer.open_close"));
  TRY(add_refund_to_open_shift(ctx.db(), amount));
  return CommandAnswer(json::Value());
}

// The job runner's step for one payment entry of a sale. The amount and
// method sent along are read and left aside: the stored sale is the truth.
Result<CommandAnswer> record_post_commit_shift_sale_once(CommandContext& ctx) {
  const auto job_id = TRY(ctx.arg<std::int64_t>("jobId"));
  const auto sale_id = TRY(ctx.arg<std::int64_t>("saleId"));
  const auto entry_index = TRY(ctx.arg<std::int64_t>("entryIndex"));
  TRY(ctx.arg<double>("amount"));
  TRY(ctx.arg<std::string>("method"));
  TRY(ctx.require_permission("checkout"));
  TRY(db_record_post_commit_shift_sale_once(ctx.db(), job_id, sale_id, entry_index));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> close_register_shift(CommandContext& ctx) {
  const auto shift_id = TRY(ctx.arg<std::string>("shiftId"));
  const auto closed_at = TRY(ctx.arg<std::string>("closedAt"));
  const auto counted = TRY(ctx.arg<double>("closingBalance"));
  TRY(ctx.arg<std::string>("closedBy"));
  const auto notes = TRY(ctx.arg<std::string>("notes"));
  const auto user = TRY(ctx.require_permission("cash_drawer.open_close"));
  return CommandAnswer::record(
      TRY(db_close_register_shift(ctx.db(), {shift_id, closed_at, counted, user.name, notes})));
}

Result<CommandAnswer> generate_x_report(CommandContext& ctx) {
  const auto shift_id = TRY(ctx.arg<std::string>("shiftId"));
  TRY(ctx.require_permission("cash_drawer.view"));
  return CommandAnswer::record(TRY(db_generate_x_report(ctx.db(), shift_id, ctx.now())));
}

Result<CommandAnswer> generate_z_report(CommandContext& ctx) {
  const auto shift_id = TRY(ctx.arg<std::string>("shiftId"));
  TRY(ctx.arg<std::string>("generatedBy"));
  const auto user = TRY(ctx.require_permission("cash_drawer.close"));
  return CommandAnswer::record(TRY(db_generate_z_report(ctx.db(), shift_id, user.name, ctx.now())));
}

Result<CommandAnswer> list_z_reports(CommandContext& ctx) {
  TRY(ctx.require_permission("cash_drawer.view"));
  return CommandAnswer::record(TRY(db_list_z_reports(ctx.db())));
}

}  // namespace

void register_shift_commands(commands::CommandTable& table) {
  table.add("create_register_shift", create_register_shift);
  table.add("get_active_register_shift", get_active_register_shift);
  table.add("get_all_register_shifts", get_all_register_shifts);
  table.add("record_sale_in_shift", record_sale_in_shift);
  table.add("record_refund_in_shift", record_refund_in_shift);
  table.add("record_post_commit_shift_sale_once", record_post_commit_shift_sale_once);
  table.add("close_register_shift", close_register_shift);
  table.add("generate_x_report", generate_x_report);
  table.add("generate_z_report", generate_z_report);
  table.add("list_z_reports", list_z_reports);
  register_cash_movement_commands(table);
}

}  // namespace pos::register_shifts
