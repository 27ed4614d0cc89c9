#include "customers/customer_lookup_index.hpp"

#include "db/statement.hpp"

namespace pos::customers {

Result<void> ensure_customer_lookup_index(db::Connection& connection) {
  TRY(db::conn_execute_no_params(connection,
                                 "CREATE INDEX IF NOT EXISTS idx_customers_customer_id ON customers(customer_id)"));
  return {};
}

}  // namespace pos::customers
