// Payments and their reversal, statements, overdue accounts, the finance
// report, and the fee reminder that tells the family through the
// notification service.
#include "commands/command_context.hpp"
#include "db/settings.hpp"
#include "education/education_command_frame.hpp"
#include "education/education_commands.hpp"
#include "education/education_events.hpp"
#include "education/fee_reminder.hpp"
#include "education/finance_report.hpp"
#include "education/overdue_accounts.hpp"
#include "education/payment_queries.hpp"
#include "education/payment_store.hpp"
#include "education/statement.hpp"

namespace pos::education {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kFeesView = "education.fees.view";
constexpr std::int64_t kDefaultOverduePageSize = 50;

Result<CommandAnswer> post_payment(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationPaymentInput>("input"));
  const auto user = TRY(ctx.require_permission("education.payments.collect"));
  return CommandAnswer::record(TRY(db_education_post_payment(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> reverse_payment(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<EducationReversePaymentInput>("input"));
  const auto user = TRY(ctx.require_permission("education.payments.reverse"));
  return json::Value(TRY(db_education_reverse_payment(ctx.db(), input, actor_of(user, ctx))));
}

Result<CommandAnswer> get_payment(CommandContext& ctx) {
  const auto payment_id = TRY(ctx.arg<std::string>("paymentId"));
  TRY(ctx.require_permission(kFeesView));
  return CommandAnswer::record(TRY(db_education_get_payment(ctx.db(), payment_id)));
}

Result<CommandAnswer> list_payments(CommandContext& ctx) {
  const auto query = TRY(ctx.arg<std::optional<std::string>>("query"));
  const auto status = TRY(ctx.arg<std::optional<std::string>>("status"));
  const auto limit = TRY(ctx.arg<std::int64_t>("limit"));
  TRY(ctx.require_permission(kFeesView));
  return CommandAnswer::record(TRY(db_education_list_payments(ctx.db(), query, status, limit)));
}

Result<CommandAnswer> get_account_statement(CommandContext& ctx) {
  const auto student_id = TRY(ctx.arg<std::string>("studentId"));
  const auto include_family = TRY(ctx.arg<std::optional<bool>>("includeFamily")).value_or(false);
  TRY(ctx.require_permission(kFeesView));
  return CommandAnswer::record(TRY(db_education_get_account_statement(ctx.db(), student_id, include_family, ctx.now())));
}

Result<CommandAnswer> list_overdue_accounts(CommandContext& ctx) {
  const auto query = TRY(ctx.arg<std::optional<std::string>>("query"));
  const auto before_due_date = TRY(ctx.arg<std::optional<std::string>>("beforeDueDate"));
  const auto before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit")).value_or(kDefaultOverduePageSize);
  TRY(ctx.require_permission(kFeesView));
  return CommandAnswer::record(
      TRY(db_education_list_overdue_accounts(ctx.db(), query, before_due_date, before_id, limit, ctx.now())));
}

Result<CommandAnswer> finance_report(CommandContext& ctx) {
  const auto date_from = TRY(ctx.arg<std::string>("dateFrom"));
  const auto date_to = TRY(ctx.arg<std::string>("dateTo"));
  TRY(ctx.require_permission(kFeesView));
  return CommandAnswer::record(TRY(db_education_finance_report(ctx.db(), date_from, date_to, ctx.now())));
}

Result<CommandAnswer> send_fee_reminder(CommandContext& ctx) {
  const auto student_id = TRY(ctx.arg<std::string>("studentId"));
  TRY(ctx.require_permission(kFeesView));
  // The currency as stored (an empty value stays empty); "MAD" when absent or unreadable.
  std::string currency = "MAD";
  if (auto stored = db::read_setting(ctx.db(), "currency_code"); stored && *stored) currency = **stored;
  const auto notice = TRY(get_fee_reminder_contact(ctx.db(), student_id, currency, ctx.now()));
  dispatch_education_event({"education.fee_overdue",
                            {{"student", notice.student_name},
                             {"guardian", notice.guardian_name},
                             {"balance", static_cast<double>(notice.balance_cents) / 100.0},
                             {"currency", currency},
                             {"oldest_due_date", notice.oldest_due_date},
                             {"student_id", notice.student_id}}});
  return CommandAnswer::record(notice);
}

}  // namespace

void register_education_payment_commands(commands::CommandTable& table) {
  table.add("education_post_payment", post_payment);
  table.add("education_reverse_payment", reverse_payment);
  table.add("education_get_payment", get_payment);
  table.add("education_list_payments", list_payments);
  table.add("education_get_account_statement", get_account_statement);
  table.add("education_list_overdue_accounts", list_overdue_accounts);
  table.add("education_finance_report", finance_report);
  table.add("education_send_fee_reminder", send_fee_reminder);
}

}  // namespace pos::education
