// Every sale with a customer, the loyalty ledger and the credit accounts find
// a customer by the public id; without an index each of those lookups reads
// the whole customers table.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::customers {

// Creates the (non-unique: duplicates are reported by the operations
// themselves) index on `customers(customer_id)` when it is missing.
Result<void> ensure_customer_lookup_index(db::Connection& connection);

}  // namespace pos::customers
