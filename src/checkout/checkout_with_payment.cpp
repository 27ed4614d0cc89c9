// The window's main checkout: guards, the price-change decision with an
// optional owner approval, the pharmacist, the sale, and what follows it.
#include "checkout/checkout_with_payment.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "base/log.hpp"
#include "checkout/post_sale_stock_check.hpp"
#include "checkout/price_change.hpp"
#include "checkout/sale_notifications.hpp"
#include "checkout/sale_transaction.hpp"
#include "commands/permission_denied_audit.hpp"
#include "db/statement.hpp"
#include "history/remote_approvals.hpp"
#include "pharmacy/pharmacist_gate.hpp"

namespace pos::checkout {
namespace {

using commands::CommandContext;

std::string debug_text(const std::optional<std::string>& text) {
  return text ? fmt::format("Some(\"{}\")", *text) : std::string("None");
}

std::optional<double> setting_number(db::Database& db, std::string_view key) {
  auto guard = db.conn();
  if (!guard) return std::nullopt;
  const auto text = db::query_optional_row(**guard, "SELECT value FROM settings WHERE key = ?1", {key}, db::read_text);
  if (!text || !*text) return std::nullopt;
  const auto& value = **text;
  char* end = nullptr;
  const double parsed = std::strtod(value.c_str(), &end);
  if (value.empty() || end != value.c_str() + value.size() || std::isspace(static_cast<unsigned char>(value[0])))
    return std::nullopt;
  return parsed;
}

void send_sale_notifications(CommandContext& ctx, const SaleRequest& request, const commands::SessionUser& user,
                             std::int64_t sale_id) {
  const auto logger = log::target("app_lib");
  double gross = 0;
  std::int64_t items_count = 0;
  json::Array lines;
  for (const auto& line : request.items) {
    gross += line.quantity * line.unit_price;
    items_count += line.quantity;
    lines.push_back(json::Value::object(
        {{"product_name", line.product_name}, {"unit_price", line.unit_price}, {"quantity", line.quantity}}));
  }
  const double discount = request.discount_amount.value_or(0.0);
  const double total = request.subtotal.value_or(gross) - discount + request.tax_amount.value_or(0.0) +
                       request.tip_amount.value_or(0.0);
  const std::string method =
      request.device_id == "installment-plan" ? "installment" : request.payment_method.value_or("cash");
  logger->info("[create_sale_with_payment] Dispatching SaleCompleted notification for sale_id={}", sale_id);
  const auto started = std::chrono::steady_clock::now();
  notify_owner(ctx.services(), "sale.completed",
         json::Value::object({{"sale_id", sale_id},
                              {"total", total},
                              {"items_count", items_count},
                              {"payment_method", method},
                              {"currency", shop_currency_code(ctx.db())},
                              {"cashier", user.name},
                              {"lines", json::Value(std::move(lines))}}));
  logger->info("[create_sale_with_payment] SaleCompleted dispatched in {}ms",
               std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                   .count());

  if (!request.discount_amount || discount <= 0 || request.items.empty() || gross <= 0) return;
  const double percent = discount / gross * 100.0;
  const double threshold_percent = setting_number(ctx.db(), "notif_large_discount_threshold_pct").value_or(20.0);
  const double threshold_amount = setting_number(ctx.db(), "notif_large_discount_threshold_amount").value_or(0.0);
  if (!(percent >= threshold_percent || (threshold_amount > 0 && discount >= threshold_amount))) return;
  logger->info(
      "[create_sale_with_payment] Large discount detected for sale_id={}: {:.1f}% (amt={:.2f}), dispatching "
      "SaleLargeDiscount",
      sale_id, percent, discount);
  notify_owner(ctx.services(), "sale.large_discount",
         json::Value::object({{"currency", shop_currency_code(ctx.db())},
                              {"cashier", user.name},
                              {"sale_id", sale_id},
                              {"discount_percent", percent},
                              {"discount_amount", discount},
                              {"total_before", gross},
                              {"total_after", gross - discount}}));
}

}  // namespace

Result<json::Value> create_sale_with_payment(CommandContext& ctx) {
  SaleRequest r;
  r.device_id = TRY(ctx.arg<std::string>("deviceId"));
  r.items = TRY(ctx.arg<std::vector<SaleItem>>("items"));
  r.payment_method = TRY(ctx.arg<std::optional<std::string>>("paymentMethod"));
  r.discount_amount = TRY(ctx.arg<std::optional<double>>("discountAmount"));
  r.discount_type = TRY(ctx.arg<std::optional<std::string>>("discountType"));
  r.tax_amount = TRY(ctx.arg<std::optional<double>>("taxAmount"));
  r.amount_received = TRY(ctx.arg<std::optional<double>>("amountReceived"));
  r.change_given = TRY(ctx.arg<std::optional<double>>("changeGiven"));
  r.subtotal = TRY(ctx.arg<std::optional<double>>("subtotal"));
  r.tip_amount = TRY(ctx.arg<std::optional<double>>("tipAmount"));
  r.split_payments = TRY(ctx.arg<std::optional<std::vector<SplitPaymentAllocation>>>("splitPayments"));
  r.gift_card_id = TRY(ctx.arg<std::optional<std::int64_t>>("giftCardId"));
  r.gift_card_hash = TRY(ctx.arg<std::optional<std::string>>("giftCardHash"));
  r.gift_card_pin = TRY(ctx.arg<std::optional<std::string>>("giftCardPin"));
  r.credit_customer_id = TRY(ctx.arg<std::optional<std::string>>("creditCustomerId"));
  r.credit_customer_name = TRY(ctx.arg<std::optional<std::string>>("creditCustomerName"));
  r.applied_gift_card_id = TRY(ctx.arg<std::optional<std::int64_t>>("appliedGiftCardId"));
  r.applied_gift_card_hash = TRY(ctx.arg<std::optional<std::string>>("appliedGiftCardHash"));
  r.applied_gift_card_pin = TRY(ctx.arg<std::optional<std::string>>("appliedGiftCardPin"));
  r.applied_gift_card_amount = TRY(ctx.arg<std::optional<double>>("appliedGiftCardAmount"));
  r.request_id = TRY(ctx.arg<std::optional<std::string>>("requestId"));
  r.batch_decrements = TRY(ctx.arg<std::optional<std::vector<BatchDecrement>>>("batchDecrements"));
  r.controlled_substance_entries =
      TRY(ctx.arg<std::optional<std::vector<ControlledSubstanceLog>>>("controlledSubstanceEntries"));
  r.prescription_refills = TRY(ctx.arg<std::optional<std::vector<PrescriptionRefillEntry>>>("prescriptionRefills"));
  r.patient_id = TRY(ctx.arg<std::optional<std::int64_t>>("patientId"));
  r.mutuelle_id = TRY(ctx.arg<std::optional<std::int64_t>>("mutuelleId"));
  r.mutuelle_card_number = TRY(ctx.arg<std::optional<std::string>>("mutuelleCardNumber"));
  r.pharmacist_id = TRY(ctx.arg<std::optional<std::int64_t>>("pharmacistId"));
  TRY(ctx.arg<std::optional<std::string>>("pharmacistLicenseNumber"));  // the authorization answers it
  r.post_commit_jobs =
      TRY(ctx.arg<std::optional<std::vector<PendingPostCommitJob>>>("postCommitJobs")).value_or(
          std::vector<PendingPostCommitJob>{});
  TRY(ctx.arg<std::optional<std::int64_t>>("cashierId"));  // the signed-in user is the cashier
  r.trade_in_amount = TRY(ctx.arg<std::optional<double>>("tradeInAmount"));
  r.phone_exchange_deal = TRY(ctx.arg<std::optional<json::Value>>("phoneExchangeDeal"));
  if (r.phone_exchange_deal && r.phone_exchange_deal->is_null()) r.phone_exchange_deal.reset();
  r.phone_exchange_deal_idempotency_key = TRY(ctx.arg<std::optional<std::string>>("phoneExchangeDealIdempotencyKey"));
  TRY(ctx.arg<std::optional<std::int64_t>>("phoneExchangeDealActorUserId"));
  TRY(ctx.arg<std::optional<std::string>>("phoneExchangeDealActorName"));
  r.customer_id = TRY(ctx.arg<std::optional<std::string>>("customerId"));
  r.tax_snapshot = TRY(ctx.arg<std::optional<SaleTaxSnapshot>>("taxSnapshot"));
  const auto approval_id = TRY(ctx.arg<std::optional<std::string>>("approvalRequestId"));

  const auto user = TRY(ctx.require_permission("checkout"));
  const auto decision = TRY(price_change_needs_approval(ctx.db(), user, r.items, r.discount_amount.value_or(0.0)));
  if (decision.total_reduction_cents > 0 && !decision.permitted && !decision.approval_required) {
    commands::audit_permission_denied(ctx.db(), user, "checkout.price_override OR checkout.discount", ctx.now());
    return fail(std::string(kPriceChangeDenied));
  }
  if (const auto key = payment_method_permission(r.payment_method)) TRY(ctx.require_permission(*key));
  if (r.applied_gift_card_amount && *r.applied_gift_card_amount > 0)
    TRY(ctx.require_permission("checkout.gift_card_payment"));
  if (r.trade_in_amount && *r.trade_in_amount > 0) TRY(ctx.require_permission("checkout.discount"));
  if (r.phone_exchange_deal) TRY(ctx.require_permission("checkout.discount"));
  if (r.split_payments)
    for (const auto& split : *r.split_payments)
      if (const auto key = payment_method_permission(split.method)) TRY(ctx.require_permission(*key));

  std::optional<std::string> claimed;
  if (decision.approval_required) {
    const bool below_cost = decision.request_type == "below_cost";
    const history::ApprovalClaim claim{user.id,
                                       decision.request_type,
                                       below_cost ? decision.below_cost_cents : decision.total_reduction_cents,
                                       below_cost ? decision.cost_total_cents : decision.catalogue_total_cents,
                                       r.request_id ? *r.request_id : r.device_id};
    TRY(history::find_usable_approval(ctx.db(), approval_id, claim, ctx.now()));
    TRY(history::mark_approval_executing(ctx.db(), *approval_id, ctx.now()));
    claimed = *approval_id;
  }
  const auto put_back = [&] {
    if (claimed) history::reopen_approval_after_failure(ctx.db(), *claimed, ctx.now());
  };

  const auto logger = log::target("app_lib");
  logger->info("[create_sale_with_payment] ENTRY: device={}, items={}, payment={}", r.device_id, r.items.size(),
               debug_text(r.payment_method));
  const auto started = std::chrono::steady_clock::now();
  const auto elapsed_ms = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  };

  auto license = pharmacy::check_pharmacist_authorization(ctx.db(), user.id, r.pharmacist_id);
  if (!license) {
    put_back();
    return std::unexpected(license.error());
  }
  r.pharmacist_license_number = *license;
  r.cashier_id = user.id;
  r.data_dir = ctx.services().data_dir;
  r.phone_exchange_deal_actor_user_id = user.id;
  r.phone_exchange_deal_actor_name = user.name;

  // The approval is consumed inside the sale's own transaction, so a sale
  // never commits with its approval still open.
  bool consumed = false;
  BeforeSaleCommit consume;
  if (claimed)
    consume = [&](db::Connection& connection, std::int64_t) -> Result<void> {
      TRY(history::consume_remote_approval_on(connection, *claimed, user.name, ctx.now()));
      consumed = true;
      return {};
    };
  const auto sale = record_sale(ctx.db(), r, consume);
  if (!sale) {
    put_back();
    logger->error(
        "[create_sale_with_payment] FAILED after {}ms: device={}, items={}, payment={}, request_id={}, error={}",
        elapsed_ms(), r.device_id, r.items.size(), debug_text(r.payment_method), debug_text(r.request_id),
        sale.error().message);
    for (std::size_t i = 0; i < r.items.size(); ++i) {
      const auto& line = r.items[i];
      logger->error("[create_sale_with_payment] FAILED item {}/{}: product_id={}, barcode={}, qty={}, unit_price={}",
                    i + 1, r.items.size(), line.product_id, line.barcode, line.quantity, line.unit_price);
    }
    return std::unexpected(sale.error());
  }
  // A repeated request id answers the earlier sale without a new
  // transaction; its approval is consumed on its own. The sale stands either
  // way, so a failure here is logged, not answered.
  if (claimed && !consumed) {
    if (auto done = history::consume_remote_approval(ctx.db(), *claimed, user.name, ctx.now()); !done)
      logger->error("[create_sale_with_payment] Approval {} not consumed for sale_id={}: {}", *claimed, *sale,
                    done.error().message);
  }
  logger->info("[create_sale_with_payment] Sale created: id={}, elapsed={}ms", *sale, elapsed_ms());

  const bool sold_registered_phone =
      std::any_of(r.items.begin(), r.items.end(), [](const SaleItem& line) { return line.phone_registration_id; });
  if (sold_registered_phone && ctx.services().emit_event)
    ctx.services().emit_event("phone_register_changed", json::json_value_to_text(json::Value::object({{"sale_id", *sale}})));
  send_sale_notifications(ctx, r, user, *sale);
  run_post_sale_stock_check(ctx.db(), *sale, r.items, ctx.services().dispatch_notification);
  logger->info("[create_sale_with_payment] Returning sale_id={}, total_elapsed={}ms", *sale, elapsed_ms());
  return json::Value(*sale);
}

}  // namespace pos::checkout
