#include "purchasing/sale_cost_layers.hpp"

#include <algorithm>

#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "purchasing/po_ids.hpp"

namespace pos::purchasing {
namespace {

constexpr std::string_view kOpenLayers =
    "SELECT id,source_event_id,unit_cost_cents,quantity_remaining FROM inventory_cost_layers "
    "WHERE product_barcode=?1 AND quantity_remaining > 0 ORDER BY acquired_at,id";
constexpr std::string_view kTakeFromLayer =
    "UPDATE inventory_cost_layers SET quantity_remaining = quantity_remaining - ?1, version = version + 1 "
    "WHERE id = ?2 AND quantity_remaining >= ?1";
constexpr std::string_view kInsertSaleMovement =
    "INSERT INTO inventory_layer_movements(id,layer_id,movement_type,quantity,sale_item_id,reference_type,"
    "reference_id,created_at) VALUES (?1,?2,'sale',?3,?4,'sale_item',?5,?6)";
// Born empty: the units were sold before any layer held them, so no later
// sale may take from it.
constexpr std::string_view kInsertUnattributedLayer =
    "INSERT INTO inventory_cost_layers(id,product_barcode,source_kind,source_id,source_line_id,acquired_at,"
    "unit_cost_cents,quantity_received,quantity_remaining) VALUES (?1,?2,'unattributed_sale',?3,?3,?4,?5,?6,0)";
constexpr std::string_view kStoreLineCost = "UPDATE sale_items SET cost_price_cents_at_sale = ?1 WHERE id = ?2";

struct OpenLayer {
  std::string id;
  std::optional<std::string> source_event_id;
  std::int64_t unit_cost_cents = 0;
  std::int64_t quantity_remaining = 0;
};

Error refusal(std::string_view message) { return db::invalid_parameter_error(message); }

Result<void> insert_sale_movement(db::Connection& connection, const std::string& layer_id, std::int64_t taken,
                                  std::int64_t sale_item_id, const std::string& now) {
  const std::string movement_id = new_po_prefixed_id("layer-movement");
  const std::string reference = std::to_string(sale_item_id);
  TRY(db::conn_execute(connection, kInsertSaleMovement,
                       {movement_id, layer_id, -taken, sale_item_id, reference, now}));
  return {};
}

// Quantity-weighted average of the slices, halves rounded up.
Result<std::int64_t> average_cost(const std::vector<SaleCostAllocation>& allocations, std::int64_t quantity) {
  std::int64_t total = 0;
  for (const auto& slice : allocations) {
    std::int64_t cost = 0;
    if (__builtin_mul_overflow(slice.quantity, slice.unit_cost_cents, &cost) ||
        __builtin_add_overflow(total, cost, &total))
      return std::unexpected(refusal("Sale cost allocation overflow"));
  }
  std::int64_t rounded = 0;
  if (__builtin_add_overflow(total, quantity / 2, &rounded))
    return std::unexpected(refusal("Sale cost allocation overflow"));
  return rounded / quantity;
}

}  // namespace

Result<std::vector<SaleCostAllocation>> allocate_sale_cost_layers(db::Connection& connection,
                                                                  std::int64_t sale_item_id,
                                                                  std::string_view barcode, std::int64_t quantity,
                                                                  std::int64_t fallback_unit_cost_cents) {
  if (quantity < 1) return std::unexpected(refusal("Sale cost allocation quantity must be positive"));
  const auto layers = TRY(db::query_rows(connection, kOpenLayers, {barcode}, [](const db::Row& row) -> Result<OpenLayer> {
    return OpenLayer{TRY(row.get_text(0)), TRY(row.get_optional_text(1)), TRY(row.get_int64(2)),
                     TRY(row.get_int64(3))};
  }));
  const std::string now = pos::rfc3339_utc_now();

  std::vector<SaleCostAllocation> allocations;
  std::int64_t remaining = quantity;
  for (const auto& layer : layers) {
    if (remaining <= 0) break;
    const std::int64_t taken = std::min(layer.quantity_remaining, remaining);
    if (TRY(db::conn_execute(connection, kTakeFromLayer, {taken, layer.id})) != 1)
      return std::unexpected(refusal("INVENTORY_COST_LAYER_CONFLICT"));
    TRY(insert_sale_movement(connection, layer.id, taken, sale_item_id, now));
    allocations.push_back({layer.id, layer.source_event_id, taken, layer.unit_cost_cents,
                           layer.source_event_id.has_value()});
    remaining -= taken;
  }

  if (remaining >= 1) {
    const std::string layer_id = new_po_prefixed_id("unattributed-cost-layer");
    const std::int64_t unit_cost = std::max<std::int64_t>(fallback_unit_cost_cents, 0);
    TRY(db::conn_execute(connection, kInsertUnattributedLayer,
                         {layer_id, barcode, std::to_string(sale_item_id), now, unit_cost, remaining}));
    TRY(insert_sale_movement(connection, layer_id, remaining, sale_item_id, now));
    allocations.push_back({layer_id, std::nullopt, remaining, unit_cost, false});
  }

  const std::int64_t line_cost = TRY(average_cost(allocations, quantity));
  TRY(db::conn_execute(connection, kStoreLineCost, {line_cost, sale_item_id}));
  return allocations;
}

Result<void> consume_fifo_cost_layers(db::Connection& connection, std::int64_t sale_item_id, std::string_view barcode,
                                      std::int64_t quantity, std::int64_t frozen_unit_cost_cents) {
  TRY(allocate_sale_cost_layers(connection, sale_item_id, barcode, quantity, frozen_unit_cost_cents));
  return {};
}

}  // namespace pos::purchasing
