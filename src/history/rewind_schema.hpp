// Table set-up of the business event log and the loyalty ledger, called by the
// schema migrations on the connection they hold (never calls conn()).
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::history {

// Creates the event-log, repair and loyalty tables, adds the goods-receipt
// line columns unit_cost_cents and source_po_line_id, makes the history tables
// append-only, imports the settings-held loyalty transactions and rewards once,
// records the customer of every past sale, creates events for past goods
// receipts and sales, and ends with migrate_rewind_actor_columns. Safe to run
// again: a second run changes nothing. All of it inside one savepoint.
Result<void> create_rewind_schema(db::Connection& connection);

// Re-creates the "<table>_immutable_update" trigger of each history table that
// holds a user id, so deleting that user (ON DELETE SET NULL) still works while
// every other update fails with "REWIND_IMMUTABLE". Fails with
// "REWIND_ACTOR_COLUMN_MISSING" when a present table lacks its user column.
Result<void> migrate_rewind_actor_columns(db::Connection& connection);

}  // namespace pos::history
