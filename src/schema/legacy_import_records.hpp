// The imports of settings-held data of older releases, in the order the
// version-2 step runs them. Each is given the connection the schema sequence
// holds, does nothing when its keys are absent, and deletes a key only after
// each of its records is in its table or kept in the quarantine.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::db::legacy {

// `pos_audit_log` into `audit_log`.
Result<void> import_legacy_audit_log(Connection& connection);
// `pos_expenses` into `expenses`.
Result<void> import_legacy_expenses(Connection& connection);
// `crm_customers` into `customers`.
Result<void> import_legacy_customers(Connection& connection);
// `pos_register_shifts`, then the open shift of `pos_active_shift`, into
// `register_shifts` with their movements in `cash_movements`.
Result<void> import_legacy_register_shifts(Connection& connection);
// `pos_inventory_adjustments` into `inventory_adjustments`, then
// `pos_stock_takes` into `stock_takes`.
Result<void> import_legacy_stock_records(Connection& connection);

}  // namespace pos::db::legacy
