// Customers reached by their public id or their loyalty card: the card
// lookup, deletion, the purchase history and tying a sale to a customer.
#include "customers/customer_record_commands.hpp"
#include "customers/customer_store.hpp"
#include "customers/purchase_history.hpp"

namespace pos::customers {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::int64_t kDefaultHistorySales = 30;

// The card lookup answers a customer's contact data and spending, so it is
// guarded like every other customer read.
Result<CommandAnswer> find_customer_by_loyalty_barcode(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  TRY(ctx.require_permission("customers"));
  return CommandAnswer::record(TRY(db_find_customer_by_loyalty_barcode(ctx.db(), barcode)));
}

Result<CommandAnswer> delete_customer_by_public_id(CommandContext& ctx) {
  const auto customer_id = TRY(ctx.arg<std::string>("customerId"));
  TRY(ctx.require_permission("customers.delete"));
  TRY(db_delete_customer_by_public_id(ctx.db(), customer_id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_customer_purchase_history(CommandContext& ctx) {
  const auto customer_id = TRY(ctx.arg<std::string>("customerId"));
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  TRY(ctx.require_permission("customers"));
  return CommandAnswer::record(
      TRY(db_get_customer_purchase_history(ctx.db(), customer_id, limit.value_or(kDefaultHistorySales))));
}

Result<CommandAnswer> link_sale_to_customer(CommandContext& ctx) {
  const auto sale_id = TRY(ctx.arg<std::int64_t>("saleId"));
  const auto customer_id = TRY(ctx.arg<std::string>("customerId"));
  TRY(ctx.require_permission("checkout"));
  TRY(db_link_sale_to_customer(ctx.db(), sale_id, customer_id));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_customer_history_commands(commands::CommandTable& table) {
  table.add("find_customer_by_loyalty_barcode", find_customer_by_loyalty_barcode);
  table.add("delete_customer_by_public_id", delete_customer_by_public_id);
  table.add("get_customer_purchase_history", get_customer_purchase_history);
  table.add("link_sale_to_customer", link_sale_to_customer);
}

}  // namespace pos::customers
