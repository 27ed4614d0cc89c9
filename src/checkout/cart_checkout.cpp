// `checkout_cart`: sells the scanner cart of one device. The carts write lock
// is held from the price check to the end of the sale, so the lines checked
// are the lines sold and no other cart operation slips in between.
#include "checkout/cart_commands.hpp"
#include "checkout/cart_price_approval.hpp"
#include "checkout/price_change.hpp"
#include "history/remote_approvals.hpp"
#include "checkout/cart_store.hpp"
#include "checkout/sale_transaction.hpp"
#include "json/value.hpp"

namespace pos::checkout {

using commands::CommandAnswer;
using commands::CommandContext;

std::vector<SaleItem> cart_items_to_sale_items(const std::vector<CartItem>& items) {
  std::vector<SaleItem> lines;
  lines.reserve(items.size());
  for (const auto& item : items) {
    SaleItem line;
    line.product_id = item.product.id.value_or(0);
    line.barcode = item.product.barcode;
    line.product_name = item.product.name;
    line.quantity = item.quantity;
    line.unit_price = item.unit_price();
    line.subtotal = static_cast<double>(item.quantity) * line.unit_price;
    lines.push_back(std::move(line));
  }
  return lines;
}

Result<CommandAnswer> checkout_cart(CommandContext& ctx) {
  SaleRequest request;
  request.device_id = TRY(ctx.arg<std::string>("deviceId"));
  request.payment_method = TRY(ctx.arg<std::optional<std::string>>("paymentMethod"));
  request.discount_amount = TRY(ctx.arg<std::optional<double>>("discountAmount"));
  request.discount_type = TRY(ctx.arg<std::optional<std::string>>("discountType"));
  request.tax_amount = TRY(ctx.arg<std::optional<double>>("taxAmount"));
  request.amount_received = TRY(ctx.arg<std::optional<double>>("amountReceived"));
  request.change_given = TRY(ctx.arg<std::optional<double>>("changeGiven"));
  request.subtotal = TRY(ctx.arg<std::optional<double>>("subtotalOverride"));
  request.split_payments = TRY(ctx.arg<std::optional<std::vector<SplitPaymentAllocation>>>("splitPayments"));
  request.gift_card_id = TRY(ctx.arg<std::optional<std::int64_t>>("giftCardId"));
  request.gift_card_hash = TRY(ctx.arg<std::optional<std::string>>("giftCardHash"));
  request.gift_card_pin = TRY(ctx.arg<std::optional<std::string>>("giftCardPin"));
  request.credit_customer_id = TRY(ctx.arg<std::optional<std::string>>("creditCustomerId"));
  request.credit_customer_name = TRY(ctx.arg<std::optional<std::string>>("creditCustomerName"));
  request.applied_gift_card_id = TRY(ctx.arg<std::optional<std::int64_t>>("appliedGiftCardId"));
  request.applied_gift_card_hash = TRY(ctx.arg<std::optional<std::string>>("appliedGiftCardHash"));
  request.applied_gift_card_pin = TRY(ctx.arg<std::optional<std::string>>("appliedGiftCardPin"));
  request.applied_gift_card_amount = TRY(ctx.arg<std::optional<double>>("appliedGiftCardAmount"));
  const auto approval_request_id = TRY(ctx.arg<std::optional<std::string>>("approvalRequestId"));

  const auto user = TRY(ctx.require_permission("checkout"));
  if (request.discount_amount.value_or(0.0) > 0.0) TRY(ctx.require_permission("checkout.discount"));
  if (auto key = payment_method_permission(request.payment_method)) TRY(ctx.require_permission(*key));
  if (request.applied_gift_card_amount.value_or(0.0) > 0.0) TRY(ctx.require_permission("checkout.gift_card_payment"));
  if (request.split_payments)
    for (const auto& split : *request.split_payments)
      if (auto key = payment_method_permission(split.method)) TRY(ctx.require_permission(*key));
  request.cashier_id = user.id;
  request.data_dir = ctx.services().data_dir;

  return shopping_carts().write([&](CartMap& carts) -> Result<CommandAnswer> {
    auto found = carts.find(request.device_id);
    if (found == carts.end()) return fail("No cart found for device");
    request.items = cart_items_to_sale_items(found->second.items);
    const auto approval = TRY(claim_cart_price_approval(ctx.services(), user, request.items, request.discount_amount,
                                                        approval_request_id, request.device_id));
    // Out of the map while it is sold; back in, as it was, when the sale fails.
    ShoppingCart cart = std::move(found->second);
    carts.erase(found);
    BeforeSaleCommit consume;
    if (approval)
      consume = [&](db::Connection& connection, std::int64_t) -> Result<void> {
        return history::consume_remote_approval_on(connection, *approval, user.name, ctx.now());
      };
    auto sale_id = record_sale(ctx.db(), request, consume);
    if (approval && !sale_id) history::reopen_approval_after_failure(ctx.db(), *approval, ctx.now());
    if (!sale_id) {
      carts.emplace(cart.device_id, std::move(cart));
      return std::unexpected(sale_id.error());
    }
    return CommandAnswer(json::Value(*sale_id));
  });
}

}  // namespace pos::checkout
