// v19 and v20: the weighing set-up of products and the clothing variants,
// which older releases kept as JSON texts under the settings keys
// pos_weight_products and product_variants, move into their tables. What a
// table refuses is kept in legacy_import_quarantine before the key goes.
#include <array>
#include <fmt/format.h>

#include "base/log.hpp"
#include "schema/migrations/v003_v025.hpp"
#include "schema/migrations/v011_v020_legacy_lists.hpp"
#include "db/schema_steps.hpp"
#include "db/statement.hpp"
#include "json/writer.hpp"

namespace pos::db {
namespace {

namespace f = legacy_field;

std::shared_ptr<spdlog::logger> logger() { return log::target("app_lib::database"); }

// A failure the element itself explains (a rule of the table refuses it)
// keeps the element; any other failure (disk, I/O) fails the migration.
Result<std::optional<std::string>> refusal_of(Result<std::int64_t> changed, std::string_view when_unchanged) {
  if (!changed) {
    if (!is_tolerable_schema_failure(changed.error())) return std::unexpected(changed.error());
    return std::optional<std::string>(changed.error().message);
  }
  if (*changed == 0) return std::optional<std::string>(std::string(when_unchanged));
  return std::optional<std::string>();
}

// The weighing set-up as products.weight_config_json holds it: exactly these
// five keys, numbers always written as reals.
std::string weight_config_text(const json::Value& e) {
  return json::json_value_to_text(json::Value::object({
      {"max_weight", f::number(e, "max_weight").value_or(0.0)},
      {"min_weight", f::number(e, "min_weight").value_or(0.0)},
      {"price_per_unit", f::number(e, "price_per_unit").value_or(0.0)},
      {"tare_weight", f::number(e, "tare_weight").value_or(0.0)},
      {"unit", f::text(e, "weight_unit").value_or("kg")},
  }));
}

Result<void> move_weight_products(Connection& c) {
  constexpr std::string_view kKey = "pos_weight_products";
  constexpr std::int64_t kVersion = 19;
  auto list = TRY(read_legacy_list(c, "SELECT value FROM settings WHERE key = 'pos_weight_products'"));
  if (!list) return {};
  TRY(create_legacy_quarantine(c));
  std::size_t kept = 0;
  if (!list->elements) {
    TRY(quarantine_legacy_element(c, kKey, std::nullopt, list->text, "not a JSON array of weight products", kVersion));
    ++kept;
  } else {
    for (std::size_t i = 0; i < list->elements->size(); ++i) {
      const json::Value& element = (*list->elements)[i];
      std::optional<std::string> refused;
      if (auto product_id = f::integer(element, "product_id")) {
        refused = TRY(refusal_of(conn_execute(c, "UPDATE products SET weight_config_json = ?1, sold_by_weight = 1 WHERE id = ?2",
                                              {weight_config_text(element), *product_id}),
                                 fmt::format("no product with id {}", *product_id)));
      } else {
        refused = "product_id is not an integer";
      }
      if (!refused) continue;
      TRY(quarantine_legacy_element(c, kKey, static_cast<std::int64_t>(i), json::json_value_to_text(element), *refused,
                                    kVersion));
      ++kept;
    }
  }
  TRY(conn_execute_no_params(c, "DELETE FROM settings WHERE key = 'pos_weight_products'"));
  logger()->info("Migrated {} weight products from settings to products table",
                 list->elements ? list->elements->size() : 0);
  if (kept > 0)
    logger()->info("Warning: kept {} weight products that could not be imported in legacy_import_quarantine", kept);
  return {};
}

constexpr std::string_view kInsertVariantSql = R"sql(
  INSERT OR IGNORE INTO product_variants (product_barcode, name, sku, barcode, price_adjustment, stock_quantity,
    is_active, size, color)
  VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))sql";

Result<std::int64_t> insert_variant(Statement& insert, const json::Value& e) {
  // The element's own "id" is not taken over: the row gets a new one.
  const std::string product_barcode = f::text(e, "product_barcode").value_or("");
  const std::string name = f::text(e, "name").value_or("");
  const std::optional<std::string> sku = f::text(e, "sku");
  const std::optional<std::string> barcode = f::text(e, "barcode");
  const std::optional<std::string> size = f::text(e, "size");
  const std::optional<std::string> color = f::text(e, "color");
  const std::array<Param, 9> params = {product_barcode,
                                       name,
                                       sku,
                                       barcode,
                                       f::number(e, "price_adjustment").value_or(0.0),
                                       f::integer(e, "stock_quantity").value_or(0),
                                       f::boolean(e, "is_active").value_or(true),
                                       size,
                                       color};
  return insert.execute(params);
}

Result<void> move_product_variants(Connection& c) {
  constexpr std::string_view kKey = "product_variants";
  constexpr std::int64_t kVersion = 20;
  auto list = TRY(read_legacy_list(c, "SELECT value FROM settings WHERE key = 'product_variants'"));
  if (!list) return {};
  TRY(create_legacy_quarantine(c));
  std::size_t kept = 0;
  if (!list->elements) {
    TRY(quarantine_legacy_element(c, kKey, std::nullopt, list->text, "not a JSON array of product variants", kVersion));
    ++kept;
  } else {
    auto insert = TRY(conn_prepare(c, kInsertVariantSql));
    for (std::size_t i = 0; i < list->elements->size(); ++i) {
      const json::Value& element = (*list->elements)[i];
      // A barcode or SKU that another variant holds, or a product that
      // does not exist: the element is kept, each in a row of its own.
      auto refused = TRY(refusal_of(insert_variant(insert, element), "barcode or SKU already belongs to another variant"));
      insert.reset();
      if (!refused) continue;
      TRY(quarantine_legacy_element(c, kKey, static_cast<std::int64_t>(i), json::json_value_to_text(element), *refused,
                                    kVersion));
      ++kept;
    }
  }
  TRY(conn_execute_no_params(c, "DELETE FROM settings WHERE key = 'product_variants'"));
  logger()->info("Migrated {} product variants from settings to product_variants table",
                 list->elements ? list->elements->size() : 0);
  if (kept > 0)
    logger()->info("Warning: kept {} product variants that could not be imported in legacy_import_quarantine", kept);
  return {};
}

}  // namespace

Migration migration_v19() {
  return {19, "Grocery: migrate weight products from settings to products", move_weight_products};
}

Migration migration_v20() {
  return {20, "Clothing: migrate product variants from JSON to product_variants table", move_product_variants};
}

}  // namespace pos::db
