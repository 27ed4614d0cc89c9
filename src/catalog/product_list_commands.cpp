// The product list, its statistics and facets: read the filters, check the
// session, run the read.
#include "catalog/catalog_commands.hpp"
#include "catalog/product_list_store.hpp"

namespace pos::catalog {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;
using OptionalText = std::optional<std::string>;

Result<ProductFilters> read_filters(CommandContext& ctx) {
  ProductFilters filters;
  filters.search = TRY(ctx.arg<OptionalText>("search"));
  filters.category = TRY(ctx.arg<OptionalText>("category"));
  filters.stock_filter = TRY(ctx.arg<OptionalText>("stockFilter"));
  filters.barcode_state = TRY(ctx.arg<OptionalText>("barcodeState"));
  filters.profile_filter = TRY(ctx.arg<OptionalText>("profileFilter"));
  filters.season = TRY(ctx.arg<OptionalText>("season"));
  filters.gender = TRY(ctx.arg<OptionalText>("gender"));
  filters.collection = TRY(ctx.arg<OptionalText>("collection"));
  return filters;
}

struct SortChoice {
  std::string field;
  std::string direction;
};

// Absent means by name, ascending; a text given, even an empty one, is passed on.
Result<SortChoice> read_sort(CommandContext& ctx) {
  auto field = TRY(ctx.arg<OptionalText>("sortField"));
  auto direction = TRY(ctx.arg<OptionalText>("sortDir"));
  return SortChoice{field.value_or("name"), direction.value_or("asc")};
}

Result<CommandAnswer> get_products_page(CommandContext& ctx) {
  const auto offset = TRY(ctx.arg<std::int64_t>("offset"));
  const auto limit = TRY(ctx.arg<std::int64_t>("limit"));
  const auto filters = TRY(read_filters(ctx));
  const auto sort = TRY(read_sort(ctx));
  TRY(ctx.require_session());
  return CommandAnswer::record(
      TRY(db_get_products_page(ctx.db(), offset, limit, filters, sort.field, sort.direction)));
}

Result<CommandAnswer> get_all_matching_products(CommandContext& ctx) {
  const auto filters = TRY(read_filters(ctx));
  const auto sort = TRY(read_sort(ctx));
  TRY(ctx.require_session());
  return CommandAnswer::json_text(
      write_product_list_json(TRY(db_get_all_matching_products(ctx.db(), filters, sort.field, sort.direction))));
}

Result<CommandAnswer> get_product_catalog_stats(CommandContext& ctx) {
  const auto filters = TRY(read_filters(ctx));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_get_product_catalog_stats(ctx.db(), filters)));
}

Result<CommandAnswer> get_product_category_facets(CommandContext& ctx) {
  const auto filters = TRY(read_filters(ctx));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_get_product_category_facets(ctx.db(), filters)));
}

Result<CommandAnswer> get_product_counts(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_get_product_counts(ctx.db())));
}

}  // namespace

void register_product_list_commands(commands::CommandTable& table) {
  table.add("get_products_page", get_products_page);
  table.add("get_all_matching_products", get_all_matching_products);
  table.add("get_product_catalog_stats", get_product_catalog_stats);
  table.add("get_product_category_facets", get_product_category_facets);
  table.add("get_product_counts", get_product_counts);
}

}  // namespace pos::catalog
