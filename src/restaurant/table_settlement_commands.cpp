// A table's unpaid counter orders read as one bill and settled into a paid
// sale, under the checkout's permissions and price-change rules.
#include <optional>
#include <string>
#include <vector>

#include "checkout/cart_price_approval.hpp"
#include "checkout/price_change.hpp"
#include "commands/command_answer.hpp"
#include "commands/command_context.hpp"
#include "history/remote_approvals.hpp"
#include "restaurant/restaurant_commands.hpp"
#include "restaurant/restaurant_sale_recording.hpp"
#include "restaurant/unpaid_table_orders_store.hpp"
#include "sales/sale_pages_store.hpp"

namespace pos::restaurant {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> get_unpaid_restaurant_order_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::optional<std::int64_t>>("orderId"));
  const auto table_number = TRY(ctx.arg<std::optional<std::string>>("tableNumber"));
  TRY(ctx.require_permission("checkout"));
  return CommandAnswer::record(TRY(db_get_unpaid_restaurant_order(ctx.db(), order_id, table_number)));
}

Result<CommandAnswer> get_all_unpaid_orders_summary_command(CommandContext& ctx) {
  TRY(ctx.require_permission("checkout"));
  return CommandAnswer::record(TRY(db_get_all_unpaid_orders_summary(ctx.db())));
}

// Every line the settlement will cover: the table's unpaid sales, or the one
// sale. A price below the catalogue on any of them needs the same grant.
Result<std::vector<checkout::SaleItem>> lines_to_settle(db::Database& db, const RestaurantSaleRequest& request) {
  auto guard = TRY(db.conn());
  if (!request.table_number) return sales::db_get_sale_items(*guard, request.sale_id);
  std::vector<checkout::SaleItem> lines;
  for (const auto id : TRY(select_unpaid_table_sale_ids(*guard, *request.table_number))) {
    auto more = TRY(sales::db_get_sale_items(*guard, id));
    std::move(more.begin(), more.end(), std::back_inserter(lines));
  }
  return lines;
}

Result<RestaurantSaleRequest> read_settlement_request(CommandContext& ctx) {
  RestaurantSaleRequest r;
  auto& p = r.payment;
  r.sale_id = TRY(ctx.arg<std::int64_t>("saleId"));
  r.table_number = TRY(ctx.arg<std::optional<std::string>>("tableNumber"));
  p.payment_method = TRY(ctx.arg<std::optional<std::string>>("paymentMethod"));
  p.discount_amount = TRY(ctx.arg<std::optional<double>>("discountAmount"));
  p.discount_type = TRY(ctx.arg<std::optional<std::string>>("discountType"));
  p.tax_amount = TRY(ctx.arg<std::optional<double>>("taxAmount"));
  p.amount_received = TRY(ctx.arg<std::optional<double>>("amountReceived"));
  p.change_given = TRY(ctx.arg<std::optional<double>>("changeGiven"));
  p.subtotal = TRY(ctx.arg<std::optional<double>>("subtotal"));
  p.tip_amount = TRY(ctx.arg<std::optional<double>>("tipAmount"));
  p.split_payments = TRY(ctx.arg<std::optional<std::vector<checkout::SplitPaymentAllocation>>>("splitPayments"));
  p.gift_card_id = TRY(ctx.arg<std::optional<std::int64_t>>("giftCardId"));
  p.gift_card_hash = TRY(ctx.arg<std::optional<std::string>>("giftCardHash"));
  p.gift_card_pin = TRY(ctx.arg<std::optional<std::string>>("giftCardPin"));
  p.credit_customer_id = TRY(ctx.arg<std::optional<std::string>>("creditCustomerId"));
  p.credit_customer_name = TRY(ctx.arg<std::optional<std::string>>("creditCustomerName"));
  p.applied_gift_card_id = TRY(ctx.arg<std::optional<std::int64_t>>("appliedGiftCardId"));
  p.applied_gift_card_hash = TRY(ctx.arg<std::optional<std::string>>("appliedGiftCardHash"));
  p.applied_gift_card_pin = TRY(ctx.arg<std::optional<std::string>>("appliedGiftCardPin"));
  p.applied_gift_card_amount = TRY(ctx.arg<std::optional<double>>("appliedGiftCardAmount"));
  p.post_commit_jobs = TRY(ctx.arg<std::optional<std::vector<checkout::PendingPostCommitJob>>>("postCommitJobs"))
                           .value_or(std::vector<checkout::PendingPostCommitJob>{});
  TRY(ctx.arg<std::optional<std::int64_t>>("cashierId"));  // the signed-in user is the cashier
  p.tax_snapshot = TRY(ctx.arg<std::optional<checkout::SaleTaxSnapshot>>("taxSnapshot"));
  return r;
}

Result<CommandAnswer> settle_unpaid_restaurant_order_command(CommandContext& ctx) {
  auto request = TRY(read_settlement_request(ctx));
  const auto approval_id = TRY(ctx.arg<std::optional<std::string>>("approvalRequestId"));
  auto& payment = request.payment;

  const auto user = TRY(ctx.require_permission("checkout"));
  if (const auto key = checkout::payment_method_permission(payment.payment_method)) TRY(ctx.require_permission(*key));
  if (payment.applied_gift_card_amount && *payment.applied_gift_card_amount > 0)
    TRY(ctx.require_permission("checkout.gift_card_payment"));
  if (payment.split_payments)
    for (const auto& split : *payment.split_payments)
      if (const auto key = checkout::payment_method_permission(split.method)) TRY(ctx.require_permission(*key));

  auto lines = lines_to_settle(ctx.db(), request);
  if (!lines) return fail("Failed to verify restaurant order prices: " + lines.error().message);
  const auto claimed =
      TRY(checkout::claim_cart_price_approval(ctx.services(), user, *lines, payment.discount_amount, approval_id,
                                              "restaurant:" + std::to_string(request.sale_id)));

  payment.cashier_id = user.id;
  payment.data_dir = ctx.services().data_dir;
  // The approval is consumed inside the settlement's own transaction, so a
  // settlement never commits with its approval still open.
  checkout::BeforeSaleCommit consume;
  if (claimed)
    consume = [&](db::Connection& connection, std::int64_t) {
      return history::consume_remote_approval_on(connection, *claimed, user.name, ctx.now());
    };
  const auto sale = record_restaurant_sale(ctx.db(), request, consume);
  if (!sale) {
    if (claimed) history::reopen_approval_after_failure(ctx.db(), *claimed, ctx.now());
    return std::unexpected(sale.error());
  }
  return CommandAnswer(json::Value(*sale));
}

}  // namespace

void register_table_settlement_commands(commands::CommandTable& table) {
  table.add("get_unpaid_restaurant_order", get_unpaid_restaurant_order_command);
  table.add("get_all_unpaid_orders_summary", get_all_unpaid_orders_summary_command);
  table.add("settle_unpaid_restaurant_order", settle_unpaid_restaurant_order_command);
}

}  // namespace pos::restaurant
