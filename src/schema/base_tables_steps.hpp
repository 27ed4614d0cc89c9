// The statements of the first part of the start-up sequence, as ordered
// tables of steps. Each statement carries its kind (db/schema_steps.hpp):
// the start-up sequence runs them strictly in order and in autocommit mode,
// so what ran before a failure stays in the file and the next start simply
// runs everything again.
#pragma once

#include <span>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::db::base_tables {

struct SchemaStep {
  enum class Kind {
    Required,       // its failure stops start-up
    RequiredBatch,  // several statements; the first failure stops start-up
    Tolerant,       // a failure a repeated start or older data explains is ignored
    Probed,         // ADD COLUMN only when column_exists() says it is missing
  };
  Kind kind;
  std::string_view sql;  // for Probed: the column definition
  std::string_view table = {};
  std::string_view column = {};
};

constexpr SchemaStep required(std::string_view sql) { return {SchemaStep::Kind::Required, sql}; }
constexpr SchemaStep required_batch(std::string_view sql) { return {SchemaStep::Kind::RequiredBatch, sql}; }
constexpr SchemaStep tolerant(std::string_view sql) { return {SchemaStep::Kind::Tolerant, sql}; }
constexpr SchemaStep probed(std::string_view table, std::string_view column, std::string_view definition) {
  return {SchemaStep::Kind::Probed, definition, table, column};
}

Result<void> run_schema_steps(Connection& connection, std::span<const SchemaStep> steps);

// The ranges of the sequence, each kept with the table definitions it
// creates.
std::span<const SchemaStep> accounts_products_sales_steps();  // 1 to 15
std::span<const SchemaStep> sales_extension_steps();          // 16 to 31
std::span<const SchemaStep> pharmacy_variant_steps();         // 32 to 41
std::span<const SchemaStep> phone_service_device_steps();     // 42 to 49

}  // namespace pos::db::base_tables
