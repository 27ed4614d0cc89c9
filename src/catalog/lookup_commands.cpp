// The barcode lookup of the product form and the statistics of its table.
// Both ask for a signed-in user: the lookup sends requests out of the shop
// and writes the table, the statistics read it.
#include "catalog/barcode_catalog_lookup.hpp"
#include "catalog/barcode_catalog_store.hpp"
#include "catalog/catalog_commands.hpp"

namespace pos::catalog {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

// The online sources may take seconds: the work answers from the blocking
// pool, carrying its own copies of what it needs.
Result<CommandAnswer> lookup_barcode_catalog(CommandContext& ctx) {
  auto barcode = TRY(ctx.arg<std::string>("barcode"));
  auto language = TRY(ctx.arg<std::optional<std::string>>("language"));
  TRY(ctx.require_session());
  return ctx.answer_from_pool(
      [db = ctx.db(), barcode = std::move(barcode), language = std::move(language)]() -> Result<CommandAnswer> {
        return CommandAnswer::record(lookup_barcode_catalog_cached(barcode, language, &db));
      },
      "Barcode lookup failed: ");
}

Result<CommandAnswer> barcode_catalog_stats(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_barcode_catalog_stats(ctx.db())));
}

}  // namespace

void register_lookup_commands(commands::CommandTable& table) {
  table.add("lookup_barcode_catalog", lookup_barcode_catalog);
  table.add("barcode_catalog_stats", barcode_catalog_stats);
}

}  // namespace pos::catalog
