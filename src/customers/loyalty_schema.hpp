// The loyalty ledger's part of schema migration v82.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::customers {

// When `loyalty_transactions` still has the older layout (no customer_row_id),
// moves it to `loyalty_transactions_v81_backup`, creates the current table and
// places every backup row: copied with the row id of its customer, or kept in
// loyalty_migration_quarantine ("CUSTOMER_NOT_FOUND" when no customer has its
// id, "INVALID_RECORD" when the current table refuses it). Fails with
// "LOYALTY_V81_COPY_VERIFICATION_FAILED" when copied and quarantined rows do not
// add up to the backup. Makes the backup append-only, then runs
// create_rewind_schema. A second run finds the current layout and only
// repeats that last step. All of it inside one savepoint.
Result<void> migrate_loyalty_v81(db::Connection& connection);

}  // namespace pos::customers
