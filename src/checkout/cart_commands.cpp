// The window's commands over the scanner carts. Guards run before the carts
// lock is requested; a command holds the lock only for its change in memory.
#include "checkout/cart_commands.hpp"

#include <algorithm>
#include <cctype>

#include "checkout/cart_store.hpp"
#include "checkout/exchange_sale.hpp"
#include "commands/guards.hpp"
#include "db/value_helpers.hpp"

namespace pos::checkout {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kNoCart = "No cart found for device";
constexpr std::string_view kNoLine = "Item not found in cart";
constexpr std::string_view kPriceOverride = "checkout.price_override";

Result<CommandAnswer> get_shopping_carts(CommandContext& ctx) {
  TRY(ctx.require_session());
  const CartMap carts = shopping_carts().snapshot();
  return CommandAnswer::record(carts);
}

Result<CommandAnswer> remove_cart_item(CommandContext& ctx) {
  const auto device_id = TRY(ctx.arg<std::string>("deviceId"));
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  TRY(ctx.require_permission("checkout"));
  TRY(shopping_carts().write([&](CartMap& carts) -> Result<void> {
    auto cart = carts.find(device_id);
    if (cart == carts.end()) return fail(std::string(kNoCart));
    remove_lines(cart->second, barcode);
    return {};
  }));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> clear_cart(CommandContext& ctx) {
  const auto device_id = TRY(ctx.arg<std::string>("deviceId"));
  TRY(ctx.require_permission("checkout"));
  shopping_carts().write([&](CartMap& carts) { carts.erase(device_id); });
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> update_cart_item_quantity(CommandContext& ctx) {
  const auto device_id = TRY(ctx.arg<std::string>("deviceId"));
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  const auto quantity = TRY(ctx.arg<std::int32_t>("newQuantity"));
  TRY(ctx.require_permission("checkout"));
  TRY(shopping_carts().write([&](CartMap& carts) -> Result<void> {
    auto cart = carts.find(device_id);
    if (cart == carts.end()) return fail(std::string(kNoCart));
    if (quantity <= 0) {
      remove_lines(cart->second, barcode);
      return {};
    }
    auto* line = find_line(cart->second, barcode);
    if (line == nullptr) return fail(std::string(kNoLine));
    line->quantity = quantity;
    cart->second.total = cart_total(cart->second.items);
    return {};
  }));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> set_cart_item_price(CommandContext& ctx) {
  const auto device_id = TRY(ctx.arg<std::string>("deviceId"));
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  const auto custom_price = TRY(ctx.arg<std::optional<double>>("customPrice"));
  const auto user = TRY(ctx.require_permission("checkout"));
  auto holds = [&](std::string_view key) { return commands::role_has_permission(ctx.db(), user.id, user.role, key); };
  const bool may_override = TRY(holds(kPriceOverride));
  const bool may_request = TRY(holds("remote_approvals.request")) && TRY(holds("remote_approvals.price_changes"));
  TRY(shopping_carts().write([&](CartMap& carts) -> Result<void> {
    auto cart = carts.find(device_id);
    if (cart == carts.end()) return fail(std::string(kNoCart));
    auto* line = find_line(cart->second, barcode);
    if (line == nullptr) return fail(std::string(kNoLine));
    if (custom_price && !may_override) {
      // Without the override right only a real reduction may be asked for,
      // and then the sale needs an approval at checkout.
      const bool reduction = line->product.price > *custom_price + 0.001;
      if (!(reduction && may_request)) return fail("Permission denied: " + std::string(kPriceOverride));
    }
    line->custom_price = custom_price;
    cart->second.total = cart_total(cart->second.items);
    return {};
  }));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_cart_commands(commands::CommandTable& table) {
  table.add("get_shopping_carts", get_shopping_carts);
  table.add("remove_cart_item", remove_cart_item);
  table.add("clear_cart", clear_cart);
  table.add("update_cart_item_quantity", update_cart_item_quantity);
  table.add("set_cart_item_price", set_cart_item_price);
  table.add("checkout_cart", checkout_cart);
  table.add("create_exchange_sale", create_exchange_sale_command);
}

}  // namespace pos::checkout
