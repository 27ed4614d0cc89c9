// The tables of the business event log and of the loyalty ledger, as the
// history set-up creates them. The loyalty rebuild of older databases uses the
// ledger table and the quarantine table on their own.
#pragma once

#include <string_view>

namespace pos::history {

// Every table and index of the set-up, in creation order, each IF NOT EXISTS.
std::string_view rewind_creation_batch_sql();

// The current `loyalty_transactions`, without its indexes.
std::string_view loyalty_transactions_table_sql();

// `loyalty_migration_quarantine`.
std::string_view loyalty_migration_quarantine_table_sql();

}  // namespace pos::history
