// The scanner carts' commands, the cart checkout and the exchange of sold goods.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "base/result.hpp"
#include "checkout/sale_item.hpp"
#include "checkout/shopping_cart.hpp"
#include "commands/command_table.hpp"

namespace pos::checkout {

void register_cart_commands(commands::CommandTable& table);

// Sells the cart of one device (argument `deviceId`) and answers the sale id.
Result<commands::CommandAnswer> checkout_cart(commands::CommandContext& ctx);

// Cart lines as sale lines, one for one, in cart order, each at its
// effective unit price.
std::vector<SaleItem> cart_items_to_sale_items(const std::vector<CartItem>& items);


}  // namespace pos::checkout
