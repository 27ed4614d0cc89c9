// The parcels and cities of the Ozon Express delivery service. They are
// created on every start whatever the stored version, at their place in the
// run order (after v31, before v33), so a database that was already past
// that point when they were introduced still gets them.
#include "schema/migrations/migration_list.hpp"
#include "schema/base_tables_steps.hpp"

namespace pos::db {
namespace {

using base_tables::required;
using base_tables::tolerant;

constexpr base_tables::SchemaStep kParcelSteps[] = {
    required(R"(CREATE TABLE IF NOT EXISTS ozon_shipments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    tracking_number TEXT NOT NULL UNIQUE,
    sale_id INTEGER,
    customer_id TEXT,
    receiver TEXT NOT NULL,
    phone TEXT NOT NULL,
    city_code TEXT NOT NULL,
    city_name TEXT,
    address TEXT NOT NULL,
    price_cents INTEGER NOT NULL DEFAULT 0,
    nature TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'created',
    bl_ref TEXT,
    last_tracked_at TEXT,
    last_response_json TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_ozon_shipments_status ON ozon_shipments(status)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_ozon_shipments_sale ON ozon_shipments(sale_id)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_ozon_shipments_bl ON ozon_shipments(bl_ref)"),
    tolerant("CREATE INDEX IF NOT EXISTS idx_ozon_shipments_created_at ON ozon_shipments(created_at)"),
    required(R"(CREATE TABLE IF NOT EXISTS ozon_cities (
    code TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    fee_cents INTEGER,
    return_fee_cents INTEGER,
    refused_fee_cents INTEGER,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))"),
};

Result<void> create_parcel_tables(Connection& connection) {
  return base_tables::run_schema_steps(connection, kParcelSteps);
}

}  // namespace

PlainStep parcel_tables_step() {
  return PlainStep{
      .name = "parcel tables", .runs_below = std::nullopt, .needs_version = 0, .body = create_parcel_tables};
}

}  // namespace pos::db
