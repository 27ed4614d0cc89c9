// Supplier commands: the whole-record family with its device message, the
// quick form, returns to suppliers with their ledger, the purchases a
// supplier made as a buyer, and the cost-increase report.
#include <cstdint>
#include <optional>
#include <string>

#include "checkout/sale_notifications.hpp"
#include "json/json.hpp"
#include "purchasing/cost_increase_store.hpp"
#include "purchasing/purchase_history_store.hpp"
#include "purchasing/purchasing_commands.hpp"
#include "purchasing/supplier_ledger_store.hpp"
#include "purchasing/supplier_return_store.hpp"
#include "purchasing/supplier_store.hpp"
#include "sales/ws_messages.hpp"

namespace pos::purchasing {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::int64_t kDefaultHistoryLimit = 30;

Result<CommandAnswer> add_supplier(CommandContext& ctx) {
  const auto supplier = TRY(ctx.arg<Supplier>("supplier"));
  TRY(ctx.require_permission("suppliers.add"));
  const auto id = TRY(db_add_supplier(ctx.db(), supplier));
  sales::broadcast_suppliers_updated(ctx.services());
  return CommandAnswer(json::Value(id));
}

Result<CommandAnswer> update_supplier(CommandContext& ctx) {
  const auto supplier = TRY(ctx.arg<Supplier>("supplier"));
  TRY(ctx.require_permission("suppliers.edit"));
  TRY(db_update_supplier(ctx.db(), supplier));
  sales::broadcast_suppliers_updated(ctx.services());
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_supplier(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("suppliers.delete"));
  TRY(db_delete_supplier(ctx.db(), id));
  sales::broadcast_suppliers_updated(ctx.services());
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_supplier(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_session());
  const auto supplier = TRY(db_get_supplier(ctx.db(), id));
  if (!supplier) return CommandAnswer(json::Value());
  return CommandAnswer::json_text(json::to_text(*supplier));
}

Result<CommandAnswer> get_all_suppliers(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::json_text(json::to_text(TRY(db_get_all_suppliers(ctx.db()))));
}

Result<SupplierBasics> read_basics(CommandContext& ctx) {
  return SupplierBasics{.name = TRY(ctx.arg<std::string>("name")),
                        .phone = TRY(ctx.arg<std::optional<std::string>>("phone")),
                        .email = TRY(ctx.arg<std::optional<std::string>>("email")),
                        .notes = TRY(ctx.arg<std::optional<std::string>>("notes"))};
}

Result<CommandAnswer> supplier_create(CommandContext& ctx) {
  const auto basics = TRY(read_basics(ctx));
  TRY(ctx.require_permission("suppliers.add"));
  return CommandAnswer(json::Value(TRY(create_supplier_basics(ctx.db(), basics))));
}

Result<CommandAnswer> supplier_update(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto basics = TRY(read_basics(ctx));
  TRY(ctx.require_permission("suppliers.edit"));
  TRY(update_supplier_basics(ctx.db(), id, basics));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> supplier_list(CommandContext& ctx) {
  TRY(ctx.require_permission("suppliers"));
  return CommandAnswer::json_text(json::to_text(TRY(list_suppliers_short(ctx.db()))));
}

Result<CommandAnswer> supplier_rma_create(CommandContext& ctx) {
  NewSupplierReturn rma{.rma_number = TRY(ctx.arg<std::string>("rmaNumber")),
                        .supplier_id = TRY(ctx.arg<std::optional<std::int64_t>>("supplierId")),
                        .product_barcode = TRY(ctx.arg<std::optional<std::string>>("productBarcode")),
                        .product_name = TRY(ctx.arg<std::optional<std::string>>("productName")),
                        .qty = TRY(ctx.arg<std::int32_t>("qty")),
                        .reason = TRY(ctx.arg<std::optional<std::string>>("reason")),
                        .notes = TRY(ctx.arg<std::optional<std::string>>("notes")),
                        .restock = TRY(ctx.arg<bool>("restock")),
                        .opened_by = {},
                        .currency = {}};
  // Still required of the caller, but who acted is the signed-in user.
  TRY(ctx.arg<std::string>("operator"));
  rma.opened_by = TRY(ctx.require_permission("suppliers.edit")).name;
  rma.currency = checkout::shop_currency_code(ctx.db());
  return CommandAnswer(json::Value(TRY(open_supplier_return(ctx.db(), rma))));
}

Result<CommandAnswer> supplier_rma_update_status(CommandContext& ctx) {
  SupplierReturnDecision decision{.rma_id = TRY(ctx.arg<std::int64_t>("rmaId")),
                                  .status = TRY(ctx.arg<std::string>("status")),
                                  .refund_cents = TRY(ctx.arg<std::optional<std::int64_t>>("refundCents")),
                                  .decided_by = {},
                                  .currency = {}};
  TRY(ctx.arg<std::string>("operator"));
  decision.decided_by = TRY(ctx.require_permission("suppliers.edit")).name;
  decision.currency = checkout::shop_currency_code(ctx.db());
  TRY(decide_supplier_return(ctx.db(), decision));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> supplier_rma_list(CommandContext& ctx) {
  TRY(ctx.require_permission("suppliers"));
  return CommandAnswer::json_text(json::to_text(TRY(list_supplier_returns(ctx.db()))));
}

Result<CommandAnswer> supplier_ledger_list(CommandContext& ctx) {
  const auto supplier_id = TRY(ctx.arg<std::int64_t>("supplierId"));
  TRY(ctx.require_permission("suppliers"));
  return CommandAnswer::json_text(json::to_text(TRY(list_supplier_ledger(ctx.db(), supplier_id))));
}

Result<CommandAnswer> link_sale_to_supplier(CommandContext& ctx) {
  const auto sale_id = TRY(ctx.arg<std::int64_t>("saleId"));
  const auto supplier_id = TRY(ctx.arg<std::int64_t>("supplierId"));
  TRY(ctx.require_permission("checkout"));
  TRY(db_link_sale_to_supplier(ctx.db(), sale_id, supplier_id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_supplier_purchase_history(CommandContext& ctx) {
  const auto supplier_id = TRY(ctx.arg<std::int64_t>("supplierId"));
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit")).value_or(kDefaultHistoryLimit);
  TRY(ctx.require_permission("suppliers"));
  return CommandAnswer::json_text(
      json::to_text(TRY(db_get_supplier_purchase_history(ctx.db(), supplier_id, limit))));
}

Result<CommandAnswer> list_cost_increases(CommandContext& ctx) {
  const auto days = TRY(ctx.arg<std::int64_t>("days"));
  TRY(ctx.require_permission("products.cost"));
  auto rows = TRY(db_list_cost_increases(ctx.db(), days, ctx.now()));
  return CommandAnswer(json::Value(json::Array(std::move(rows))));
}

}  // namespace

void register_supplier_commands(commands::CommandTable& table) {
  table.add("add_supplier", add_supplier);
  table.add("update_supplier", update_supplier);
  table.add("delete_supplier", delete_supplier);
  table.add("get_supplier", get_supplier);
  table.add("get_all_suppliers", get_all_suppliers);
  table.add("supplier_create", supplier_create);
  table.add("supplier_update", supplier_update);
  table.add("supplier_list", supplier_list);
  table.add("supplier_rma_create", supplier_rma_create);
  table.add("supplier_rma_update_status", supplier_rma_update_status);
  table.add("supplier_rma_list", supplier_rma_list);
  table.add("supplier_ledger_list", supplier_ledger_list);
  table.add("link_sale_to_supplier", link_sale_to_supplier);
  table.add("get_supplier_purchase_history", get_supplier_purchase_history);
  table.add("list_cost_increases", list_cost_increases);
}

}  // namespace pos::purchasing
