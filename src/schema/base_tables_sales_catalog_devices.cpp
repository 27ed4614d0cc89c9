// The first part of the start-up sequence: accounts, products, sales,
// video bookmarks, returns, barcodes, batches, pharmacy, variants, phones,
// service orders, electronics and post-commit jobs.
#include "schema/base_schema.hpp"
#include "schema/base_tables_steps.hpp"
#include "db/schema_steps.hpp"

namespace pos::db {

namespace base_tables {

Result<void> run_schema_steps(Connection& connection, std::span<const SchemaStep> steps) {
  for (const SchemaStep& step : steps) {
    switch (step.kind) {
      case SchemaStep::Kind::Required:
        TRY(run_required(connection, step.sql));
        break;
      case SchemaStep::Kind::RequiredBatch:
        TRY(run_required_batch(connection, step.sql));
        break;
      case SchemaStep::Kind::Tolerant:
        TRY(run_tolerant(connection, step.sql));
        break;
      case SchemaStep::Kind::Probed:
        TRY(add_column_if_missing(connection, step.table, step.column, step.sql));
        break;
    }
  }
  return {};
}

}  // namespace base_tables

Result<void> create_sales_catalog_and_device_tables(Connection& connection) {
  using namespace base_tables;
  TRY(run_schema_steps(connection, accounts_products_sales_steps()));
  TRY(run_schema_steps(connection, sales_extension_steps()));
  TRY(run_schema_steps(connection, pharmacy_variant_steps()));
  TRY(run_schema_steps(connection, phone_service_device_steps()));
  return {};
}

}  // namespace pos::db
