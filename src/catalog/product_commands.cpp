// The product form's commands (read, add, update, delete, list, read a set)
// and the compact-code commands of the product screen.
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_commands.hpp"
#include "catalog/compact_barcode_store.hpp"
#include "catalog/product_record.hpp"
#include "catalog/product_store.hpp"
#include "db/db_error.hpp"
#include "db/value_helpers.hpp"

namespace pos::catalog {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> get_product(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  TRY(ctx.require_session());
  return CommandAnswer::json_text(write_product_json(TRY(db_get_product(ctx.db(), barcode))));
}

Result<CommandAnswer> add_product(CommandContext& ctx) {
  const auto product = TRY(ctx.arg<Product>("product"));
  TRY(ctx.require_permission("products.add"));
  return CommandAnswer(json::Value(TRY(db_add_product(ctx.db(), product))));
}

Result<CommandAnswer> update_product(CommandContext& ctx) {
  const auto product = TRY(ctx.arg<Product>("product"));
  TRY(ctx.require_permission("products.edit"));
  TRY(db_update_product(ctx.db(), product));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_product(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  TRY(ctx.require_permission("products.delete"));
  TRY(db_delete_product(ctx.db(), barcode));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_all_products(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::json_text(write_product_list_json(TRY(db_get_all_products(ctx.db()))));
}

Result<CommandAnswer> get_products_by_barcodes(CommandContext& ctx) {
  const auto barcodes = TRY(ctx.arg<std::vector<std::string>>("barcodes"));
  TRY(ctx.require_session());
  return CommandAnswer::json_text(write_product_list_json(TRY(db_get_products_by_barcodes(ctx.db(), barcodes))));
}

// ---- Compact codes ----------------------------------------------------------

// Which product a compact-code command names: "productId" wins; else a
// non-blank "productBarcode", trimmed.
struct ProductChoice {
  std::optional<std::int64_t> id;
  std::string barcode;
};

struct ProductArgs {
  std::optional<std::int64_t> product_id;
  std::optional<std::string> product_barcode;
};

Result<ProductArgs> read_product_args(CommandContext& ctx) {
  ProductArgs args;
  args.product_id = TRY(ctx.arg<std::optional<std::int64_t>>("productId"));
  args.product_barcode = TRY(ctx.arg<std::optional<std::string>>("productBarcode"));
  return args;
}

Result<ProductChoice> choose_product(const ProductArgs& args) {
  if (args.product_id) return ProductChoice{args.product_id, {}};
  if (args.product_barcode) {
    const std::string_view trimmed = db::trim_unicode(*args.product_barcode);
    if (!trimmed.empty()) return ProductChoice{std::nullopt, std::string(trimmed)};
  }
  return db::sql_invalid_input_error_copy("product_id or product_barcode is required");
}

CommandAnswer code_answer(const std::optional<std::string>& code) {
  return CommandAnswer(code ? json::Value(*code) : json::Value());
}

Result<CommandAnswer> get_brantel_compact_barcode(CommandContext& ctx) {
  const auto args = TRY(read_product_args(ctx));
  TRY(ctx.require_session());
  const auto choice = TRY(choose_product(args));
  if (choice.id) return code_answer(TRY(db_get_brantel_compact_barcode(ctx.db(), *choice.id)));
  return code_answer(TRY(db_get_brantel_compact_barcode_by_product_barcode(ctx.db(), choice.barcode)));
}

// Setting and minting a code change the product's data, so they take the
// product-edit key like every other product change.
Result<CommandAnswer> set_brantel_compact_barcode(CommandContext& ctx) {
  const auto code = TRY(ctx.arg<std::string>("barcode"));
  const auto args = TRY(read_product_args(ctx));
  TRY(ctx.require_permission("products.edit"));
  const auto choice = TRY(choose_product(args));
  if (choice.id) return code_answer(TRY(db_set_brantel_compact_barcode(ctx.db(), *choice.id, code)));
  return code_answer(TRY(db_set_brantel_compact_barcode_by_product_barcode(ctx.db(), choice.barcode, code)));
}

Result<CommandAnswer> ensure_brantel_compact_barcode(CommandContext& ctx) {
  const auto args = TRY(read_product_args(ctx));
  TRY(ctx.require_permission("products.edit"));
  const auto choice = TRY(choose_product(args));
  if (choice.id) return code_answer(TRY(db_ensure_brantel_compact_barcode(ctx.db(), *choice.id)));
  return code_answer(TRY(db_ensure_brantel_compact_barcode_by_product_barcode(ctx.db(), choice.barcode)));
}

}  // namespace

void register_product_commands(commands::CommandTable& table) {
  table.add("get_product", get_product);
  table.add("add_product", add_product);
  table.add("update_product", update_product);
  table.add("delete_product", delete_product);
  table.add("get_all_products", get_all_products);
  table.add("get_products_by_barcodes", get_products_by_barcodes);
  table.add("get_brantel_compact_barcode", get_brantel_compact_barcode);
  table.add("set_brantel_compact_barcode", set_brantel_compact_barcode);
  table.add("ensure_brantel_compact_barcode", ensure_brantel_compact_barcode);
}

}  // namespace pos::catalog
