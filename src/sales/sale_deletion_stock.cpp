#include "sales/sale_deletion_stock.hpp"

#include <string>
#include <vector>

#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "purchasing/po_ids.hpp"
#include "purchasing/sale_cost_layers.hpp"

namespace pos::sales {
namespace {

constexpr std::string_view kProductType = "SELECT product_type FROM products WHERE id = ?1";

constexpr std::string_view kReturnProductStock =
    "UPDATE products SET stock_quantity = stock_quantity + ?1 WHERE id=?2";
constexpr std::string_view kReturnVariantStock =
    "UPDATE product_variants SET stock_quantity = COALESCE(stock_quantity, 0) + ?1 WHERE id = ?2";
constexpr std::string_view kReturnBatchStock =
    "UPDATE product_batches SET quantity = quantity + ?1, updated_at = CURRENT_TIMESTAMP "
    "WHERE product_barcode = ?2 AND batch_id = ?3";
constexpr std::string_view kLineLayerTakes =
    "SELECT m.layer_id, -m.quantity FROM inventory_layer_movements m JOIN inventory_cost_layers l ON l.id = m.layer_id "
    "WHERE m.sale_item_id = ?1 AND m.movement_type = 'sale' AND l.source_kind != 'unattributed_sale'";
constexpr std::string_view kReturnToLayer =
    "UPDATE inventory_cost_layers SET quantity_remaining = quantity_remaining + ?1, version = version + 1 "
    "WHERE id = ?2";
constexpr std::string_view kInsertReversal =
    "INSERT INTO inventory_layer_movements(id,layer_id,movement_type,quantity,sale_item_id,reference_type,"
    "reference_id,created_at) VALUES (?1,?2,'sale_reversal',?3,NULL,'sale_item',?4,?5)";
// The movements stay as the record of what the line took; only their link
// to the line's row goes with the row.
constexpr std::string_view kDetachMovements =
    "UPDATE inventory_layer_movements SET sale_item_id = NULL WHERE sale_item_id = ?1";

constexpr std::string_view kTakeProductStock =
    "UPDATE products SET stock_quantity = stock_quantity - ?1 "
    "WHERE id = ?2 AND stock_quantity - COALESCE(reserved_qty, 0) >= ?1";
constexpr std::string_view kTakeVariantStock =
    "UPDATE product_variants SET stock_quantity = stock_quantity - ?1 "
    "WHERE id = ?2 AND stock_quantity - COALESCE(reserved_quantity, 0) >= ?1";
constexpr std::string_view kTakeBatchStock =
    "UPDATE product_batches SET quantity = quantity - ?1, updated_at = CURRENT_TIMESTAMP "
    "WHERE product_barcode = ?2 AND batch_id = ?3 AND quantity >= ?1";
constexpr std::string_view kLineCost = "SELECT COALESCE(cost_price_cents_at_sale, 0) FROM sale_items WHERE id = ?1";

enum class StockKind { Missing, Goods, NoStock };

// Services and prepaid vouchers never take units from the shelf.
Result<StockKind> stock_kind(db::Connection& connection, std::int64_t product_id) {
  const auto type = TRY(db::query_optional_row(connection, kProductType, {product_id}, db::read_optional_text));
  if (!type) return StockKind::Missing;
  if (*type == std::optional<std::string>("service") || *type == std::optional<std::string>("prepaid_voucher"))
    return StockKind::NoStock;
  return StockKind::Goods;
}

std::unexpected<Error> missing(const checkout::SaleItem& line) {
  return std::unexpected(
      db::invalid_parameter_error("Missing product while deleting sale for '" + line.product_name + "'"));
}

std::unexpected<Error> insufficient(const checkout::SaleItem& line) {
  return std::unexpected(
      db::invalid_parameter_error("Insufficient stock or missing product for '" + line.product_name + "'"));
}

struct LayerTake {
  std::string layer_id;
  std::int64_t quantity = 0;
};

Result<void> return_cost_layers(db::Connection& connection, std::int64_t line_id) {
  const auto takes = TRY(db::query_rows(connection, kLineLayerTakes, {line_id}, [](const db::Row& row) -> Result<LayerTake> {
    return LayerTake{TRY(row.get_text(0)), TRY(row.get_int64(1))};
  }));
  const std::string now = rfc3339_utc_now();
  for (const auto& take : takes) {
    if (TRY(db::conn_execute(connection, kReturnToLayer, {take.quantity, take.layer_id})) != 1)
      return std::unexpected(db::invalid_parameter_error("INVENTORY_COST_LAYER_CONFLICT"));
    TRY(db::conn_execute(connection, kInsertReversal,
                         {purchasing::new_po_prefixed_id("layer-movement"), take.layer_id, take.quantity,
                          std::to_string(line_id), now}));
  }
  TRY(db::conn_execute(connection, kDetachMovements, {line_id}));
  return {};
}

}  // namespace

Result<void> put_line_back(db::Connection& connection, const checkout::SaleItem& line, std::int64_t line_id) {
  const auto kind = TRY(stock_kind(connection, line.product_id));
  if (kind == StockKind::Missing) return missing(line);
  if (kind == StockKind::Goods) {
    const auto changed = line.variant_id
                             ? TRY(db::conn_execute(connection, kReturnVariantStock, {line.quantity, *line.variant_id}))
                             : TRY(db::conn_execute(connection, kReturnProductStock, {line.quantity, line.product_id}));
    if (changed != 1) return missing(line);
    if (const auto batch = db::non_blank_text(line.batch_id)) {
      if (TRY(db::conn_execute(connection, kReturnBatchStock, {line.quantity, line.barcode, *batch})) != 1)
        return std::unexpected(db::invalid_parameter_error("Missing batch '" + *batch +
                                                           "' while deleting sale for '" + line.product_name + "'"));
    }
  }
  return return_cost_layers(connection, line_id);
}

Result<void> take_line_again(db::Connection& connection, const checkout::SaleItem& line, std::int64_t line_id) {
  const auto kind = TRY(stock_kind(connection, line.product_id));
  if (kind == StockKind::Missing) return insufficient(line);
  if (kind == StockKind::NoStock) return {};
  const auto changed = line.variant_id
                           ? TRY(db::conn_execute(connection, kTakeVariantStock, {line.quantity, *line.variant_id}))
                           : TRY(db::conn_execute(connection, kTakeProductStock, {line.quantity, line.product_id}));
  if (changed != 1) return insufficient(line);
  if (const auto batch = db::non_blank_text(line.batch_id)) {
    if (TRY(db::conn_execute(connection, kTakeBatchStock, {line.quantity, line.barcode, *batch})) != 1)
      return insufficient(line);
  }
  if (line.quantity < 1) return {};
  const auto cost = TRY(db::query_row(connection, kLineCost, {line_id}, db::read_int64));
  return purchasing::consume_fifo_cost_layers(connection, line_id, line.barcode, line.quantity, cost);
}

}  // namespace pos::sales
