// The sales history screens: pages of past sales with their totals, the last
// few sales, every sale, and one sale's lines and tax snapshot. A user without
// "sales.view_all" sees only the sales he rang up.
#include <limits>

#include "commands/guards.hpp"
#include "json/args.hpp"
#include "sales/sale_pages_store.hpp"
#include "sales/sales_commands.hpp"

namespace pos::sales {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<SalesFilter> read_filter(CommandContext& ctx) {
  SalesFilter filter;
  filter.date_from = TRY(ctx.arg<std::optional<std::string>>("dateFrom"));
  filter.date_to = TRY(ctx.arg<std::optional<std::string>>("dateTo"));
  filter.search = TRY(ctx.arg<std::optional<std::string>>("search"));
  return filter;
}

Result<CommandAnswer> get_sales_page(CommandContext& ctx) {
  const auto offset = TRY(ctx.arg<std::int64_t>("offset"));
  const auto limit = TRY(ctx.arg<std::int64_t>("limit"));
  auto filter = TRY(read_filter(ctx));
  const auto sort_dir = TRY(ctx.arg<std::optional<std::string>>("sortDir")).value_or("desc");
  filter.cashier_id = TRY(ctx.can_view_all_sales()).own_sales_only;
  return CommandAnswer::record(TRY(db_get_sales_page(ctx.db(), offset, limit, filter, sort_dir)));
}

Result<CommandAnswer> get_sales_page_stats(CommandContext& ctx) {
  auto filter = TRY(read_filter(ctx));
  filter.cashier_id = TRY(ctx.can_view_all_sales()).own_sales_only;
  return CommandAnswer::record(TRY(db_get_sales_page_stats(ctx.db(), filter)));
}

Result<CommandAnswer> get_recent_sales(CommandContext& ctx) {
  // Any non-negative JSON integer; beyond the signed range it means "all".
  const auto requested = TRY((json::read_arg<std::uint64_t, json::UsizeCodec>(ctx.command(), ctx.args(), "limit")));
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const auto limit = static_cast<std::int64_t>(requested > kMax ? kMax : requested);
  SalesFilter filter;
  filter.cashier_id = TRY(ctx.can_view_all_sales()).own_sales_only;
  return CommandAnswer::record(TRY(db_get_sales_page(ctx.db(), 0, limit, filter, "desc")).sales);
}

Result<CommandAnswer> get_all_sales(CommandContext& ctx) {
  // The full list is never narrowed to one's own sales: without the key it is
  // refused outright (and, unlike the scope checks, not audited).
  if (TRY(ctx.can_view_all_sales()).own_sales_only)
    return fail(std::string(commands::kPermissionDeniedPrefix) + "sales.view_all", ErrorKind::PermissionDenied);
  return CommandAnswer::record(TRY(db_get_all_sales(ctx.db())));
}

Result<CommandAnswer> get_sale_items(CommandContext& ctx) {
  const auto sale_id = TRY(ctx.arg<std::int64_t>("saleId"));
  TRY(ctx.require_sale_access(sale_id));
  return CommandAnswer::record(TRY(db_get_sale_items(ctx.db(), sale_id)));
}

Result<CommandAnswer> get_sale_tax_snapshot(CommandContext& ctx) {
  const auto sale_id = TRY(ctx.arg<std::int64_t>("saleId"));
  TRY(ctx.require_sale_access(sale_id));
  return CommandAnswer::record(TRY(db_get_sale_tax_snapshot(ctx.db(), sale_id)));
}

}  // namespace

void register_history_commands(commands::CommandTable& table) {
  table.add("get_sales_page", get_sales_page);
  table.add("get_sales_page_stats", get_sales_page_stats);
  table.add("get_recent_sales", get_recent_sales);
  table.add("get_all_sales", get_all_sales);
  table.add("get_sale_items", get_sale_items);
  table.add("get_sale_tax_snapshot", get_sale_tax_snapshot);
}

}  // namespace pos::sales
