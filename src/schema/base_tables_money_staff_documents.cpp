// The second part of the start-up sequence: every statement runs in
// autocommit mode, so what ran before a failed required step stays, and the
// next start runs the whole sequence again harmlessly (IF NOT EXISTS, added
// columns that exist are refused and ignored, the seed is OR IGNORE).
#include "db/migration_runner.hpp"
#include "schema/base_schema.hpp"
#include "schema/money_staff_documents_steps.hpp"

namespace pos::db {

Result<void> create_customer_staff_and_document_tables(Connection& connection) {
  using namespace base_tables;
  TRY(run_schema_steps(connection, credit_staff_and_customer_steps()));
  TRY(run_schema_steps(connection, company_and_document_steps()));
  TRY(run_schema_steps(connection, register_and_stock_steps()));
  // The journal of applied versions closes the base tables: the migration
  // runner that follows needs it.
  return create_migration_journal(connection);
}

}  // namespace pos::db
