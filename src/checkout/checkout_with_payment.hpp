// The window's checkout with payment.
#pragma once

#include "commands/command_context.hpp"
#include "json/value.hpp"

namespace pos::checkout {

Result<json::Value> create_sale_with_payment(commands::CommandContext& ctx);

}  // namespace pos::checkout
