#include "purchasing/purchase_order_schema.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "db/value_helpers.hpp"
#include "db/schema_steps.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "history/rewind_common.hpp"
#include "json/writer.hpp"
#include "purchasing/purchase_order_legacy_import.hpp"

namespace pos::purchasing {

namespace {

constexpr std::string_view kPurchaseOrderTables = R"sql(
CREATE TABLE IF NOT EXISTS purchase_orders (
  id TEXT PRIMARY KEY,
  po_number TEXT NOT NULL UNIQUE,
  supplier_id INTEGER NOT NULL REFERENCES suppliers(id),
  supplier_name TEXT NOT NULL,
  status TEXT NOT NULL CHECK(status IN ('draft','sent','partial','received','cancelled')),
  subtotal_cents INTEGER NOT NULL CHECK(subtotal_cents >= 0),
  tax_amount_cents INTEGER NOT NULL DEFAULT 0 CHECK(tax_amount_cents >= 0),
  total_amount_cents INTEGER NOT NULL CHECK(total_amount_cents >= 0),
  notes TEXT NOT NULL DEFAULT '',
  expected_date TEXT NOT NULL DEFAULT '',
  created_by_user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_by_name TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  received_at TEXT,
  version INTEGER NOT NULL DEFAULT 1 CHECK(version > 0)
);
CREATE INDEX IF NOT EXISTS idx_purchase_orders_updated ON purchase_orders(updated_at DESC, id DESC);
CREATE INDEX IF NOT EXISTS idx_purchase_orders_supplier ON purchase_orders(supplier_id, updated_at DESC);
CREATE INDEX IF NOT EXISTS idx_purchase_orders_status ON purchase_orders(status, updated_at DESC);
CREATE TABLE IF NOT EXISTS purchase_order_lines (
  id TEXT PRIMARY KEY,
  purchase_order_id TEXT NOT NULL REFERENCES purchase_orders(id),
  line_no INTEGER NOT NULL,
  product_barcode TEXT NOT NULL REFERENCES products(barcode) ON UPDATE CASCADE,
  product_name TEXT NOT NULL,
  quantity_ordered INTEGER NOT NULL CHECK(quantity_ordered > 0),
  quantity_received INTEGER NOT NULL DEFAULT 0 CHECK(quantity_received >= 0 AND quantity_received <= quantity_ordered),
  unit_cost_cents INTEGER NOT NULL CHECK(unit_cost_cents >= 0),
  created_at TEXT NOT NULL,
  UNIQUE(purchase_order_id, line_no)
);
CREATE INDEX IF NOT EXISTS idx_purchase_order_lines_po ON purchase_order_lines(purchase_order_id, line_no);
CREATE INDEX IF NOT EXISTS idx_purchase_order_lines_product ON purchase_order_lines(product_barcode, purchase_order_id);
CREATE TABLE IF NOT EXISTS purchase_order_sequences (
  year INTEGER PRIMARY KEY,
  next_number INTEGER NOT NULL CHECK(next_number > 0)
);
CREATE TABLE IF NOT EXISTS purchase_order_operations (
  idempotency_key TEXT PRIMARY KEY,
  operation_kind TEXT NOT NULL,
  request_hash TEXT NOT NULL,
  result_json TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS purchase_order_migration_quarantine (
  id TEXT PRIMARY KEY,
  migration_id TEXT NOT NULL,
  source_key TEXT NOT NULL,
  source_index INTEGER,
  raw_json TEXT NOT NULL,
  error_code TEXT NOT NULL,
  error_message TEXT NOT NULL,
  created_at TEXT NOT NULL,
  resolved_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_po_quarantine_open ON purchase_order_migration_quarantine(migration_id, resolved_at);
CREATE TABLE IF NOT EXISTS purchase_order_migration_state (
  migration_id TEXT PRIMARY KEY,
  status TEXT NOT NULL CHECK(status IN ('complete','needs_attention')),
  imported_count INTEGER NOT NULL,
  quarantined_count INTEGER NOT NULL,
  source_hash TEXT,
  last_error TEXT,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS inventory_cost_layers (
  id TEXT PRIMARY KEY,
  product_barcode TEXT NOT NULL REFERENCES products(barcode) ON UPDATE CASCADE,
  source_kind TEXT NOT NULL,
  source_id TEXT NOT NULL,
  source_line_id TEXT,
  source_event_id TEXT,
  acquired_at TEXT NOT NULL,
  unit_cost_cents INTEGER NOT NULL CHECK(unit_cost_cents >= 0),
  quantity_received INTEGER NOT NULL CHECK(quantity_received > 0),
  quantity_remaining INTEGER NOT NULL CHECK(quantity_remaining >= 0 AND quantity_remaining <= quantity_received),
  version INTEGER NOT NULL DEFAULT 1 CHECK(version > 0),
  UNIQUE(source_kind, source_id, source_line_id)
);
CREATE INDEX IF NOT EXISTS idx_cost_layers_fifo ON inventory_cost_layers(product_barcode, acquired_at, id);
CREATE INDEX IF NOT EXISTS idx_cost_layers_event ON inventory_cost_layers(source_event_id);
CREATE TABLE IF NOT EXISTS inventory_layer_movements (
  id TEXT PRIMARY KEY,
  layer_id TEXT NOT NULL REFERENCES inventory_cost_layers(id),
  movement_type TEXT NOT NULL CHECK(movement_type IN ('opening','receipt','sale','sale_reversal','rewind_compensation')),
  quantity INTEGER NOT NULL CHECK(quantity <> 0),
  sale_item_id INTEGER REFERENCES sale_items(id),
  business_event_id TEXT,
  reference_type TEXT NOT NULL,
  reference_id TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE(layer_id, movement_type, reference_type, reference_id, sale_item_id)
);
CREATE INDEX IF NOT EXISTS idx_layer_movements_sale ON inventory_layer_movements(sale_item_id);
CREATE INDEX IF NOT EXISTS idx_layer_movements_event ON inventory_layer_movements(business_event_id);
)sql";

struct StockedProduct {
  std::string barcode;
  std::int64_t quantity;
  std::int64_t unit_cost_cents;
};

// Stock and cost are cast to whole numbers in the query: a product whose stock
// or cost an older release stored as a real (a weighed product) would
// otherwise fail the read and stop every start. A stock below one whole unit
// opens no layer.
constexpr std::string_view kStockedProducts = R"sql(
SELECT barcode,
       CAST(stock_quantity AS INTEGER),
       CAST(COALESCE(cost_price_cents, ROUND(COALESCE(cost_price,0) * 100)) AS INTEGER)
FROM products
WHERE stock_quantity > 0 AND CAST(stock_quantity AS INTEGER) > 0)sql";

Result<void> open_cost_layers(db::Connection& connection) {
  auto now = pos::rfc3339_utc_now();
  auto products = TRY(db::query_rows(connection, kStockedProducts, {}, [](const db::Row& row) -> Result<StockedProduct> {
    return StockedProduct{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2))};
  }));
  for (const auto& product : products) {
    auto layer_id = "opening:" + product.barcode;
    TRY(db::conn_execute(connection,
                         "INSERT OR IGNORE INTO inventory_cost_layers(id,product_barcode,source_kind,source_id,"
                         "source_line_id,acquired_at,unit_cost_cents,quantity_received,quantity_remaining) "
                         "VALUES (?1,?2,'opening','schema-v81',NULL,?3,?4,?5,?5)",
                         {layer_id, product.barcode, now, std::max<std::int64_t>(product.unit_cost_cents, 0),
                          product.quantity}));
    TRY(db::conn_execute(connection,
                         "INSERT OR IGNORE INTO inventory_layer_movements(id,layer_id,movement_type,quantity,"
                         "reference_type,reference_id,created_at) "
                         "VALUES (?1,?2,'opening',?3,'migration','schema-v81',?4)",
                         {"movement:" + layer_id, layer_id, product.quantity, now}));
  }
  return {};
}

Result<void> run_set_up(db::Connection& connection) {
  TRY(db::run_required_batch(connection, kPurchaseOrderTables));
  TRY(open_cost_layers(connection));
  return import_legacy_purchase_orders(connection);
}

}  // namespace

Result<void> migrate_purchase_orders(db::Connection& connection) {
  auto savepoint = TRY(db::Savepoint::begin(connection, "migrate_purchase_orders"));
  TRY(run_set_up(connection));
  return savepoint.release();
}

std::string po_request_hash(const json::Value& value) {
  return pos::sha256_hex(json::json_value_to_text(value));
}

std::optional<std::int64_t> legacy_money_cents(const json::Value& value) {
  auto units = value.get_f64();
  if (!units || !std::isfinite(*units)) return std::nullopt;
  return db::amount_to_cents(*units);
}

}  // namespace pos::purchasing
