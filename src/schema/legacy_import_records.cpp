// The imports of the audit log, expenses, customers and the stock records
// (adjustments, then stock takes) that older releases kept under settings
// keys. Money goes into the REAL column and, rounded, into its _cents
// companion: an import retried at a later start runs after the one-time
// cents backfill, which would not come back for these rows.
#include "schema/legacy_import_records.hpp"

#include "schema/legacy_import_support.hpp"

namespace pos::db::legacy {
namespace {

constexpr ListImport kAuditLog{
    .key = "pos_audit_log",
    .insert_sql = R"(INSERT OR IGNORE INTO audit_log
    (entry_id, timestamp, action, user, details, entity_type, entity_id, old_value, new_value, severity)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))",
    .imported_line = "Migrated {} audit log entries to dedicated table",
};

Result<bool> insert_audit_entry(Statement& insert, const json::Value& r, std::int64_t) {
  return inserted_row(insert.execute({text(r, "id"), text(r, "timestamp"), text(r, "action"), text(r, "user", "System"),
                                  text(r, "details"), optional_text(r, "entity_type"), optional_text(r, "entity_id"),
                                  optional_text(r, "old_value"), optional_text(r, "new_value"),
                                  text(r, "severity", "info")}));
}

constexpr ListImport kExpenses{
    .key = "pos_expenses",
    .insert_sql = R"(INSERT OR IGNORE INTO expenses
    (expense_id, date, category, description, amount, amount_cents, payment_method, recurring,
     recurring_period, notes, created_by, created_at)
    VALUES (?1, ?2, ?3, ?4, ?5, CAST(ROUND(?5 * 100) AS INTEGER), ?6, ?7, ?8, ?9, ?10, ?11))",
    .imported_line = "Migrated {} expenses to dedicated table",
};

Result<bool> insert_expense(Statement& insert, const json::Value& r, std::int64_t) {
  return inserted_row(insert.execute({text(r, "id"), text(r, "date"), text(r, "category", "other"),
                                  text(r, "description"), real(r, "amount"), text(r, "payment_method", "cash"),
                                  flag(r, "recurring"), optional_text(r, "recurring_period"),
                                  optional_text(r, "notes"), optional_text(r, "created_by"),
                                  text(r, "created_at")}));
}

constexpr ListImport kCustomers{
    .key = "crm_customers",
    .insert_sql = R"(INSERT OR IGNORE INTO customers
    (customer_id, name, phone, email, address, notes, loyalty_points, total_spent, total_spent_cents,
     total_orders, tags, created_at, updated_at)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, CAST(ROUND(?8 * 100) AS INTEGER), ?9, ?10, ?11, ?12))",
    .imported_line = "Migrated {} customers to dedicated table",
};

Result<bool> insert_customer(Statement& insert, const json::Value& r, std::int64_t) {
  return inserted_row(insert.execute({text(r, "id"), text(r, "name"), text(r, "phone"), text(r, "email"),
                                  text(r, "address"), text(r, "notes"), integer(r, "loyalty_points"),
                                  real(r, "total_spent"), integer(r, "total_orders"), json_list_text(r, "tags"),
                                  text(r, "created_at"), text(r, "updated_at")}));
}

constexpr ListImport kInventoryAdjustments{
    .key = "pos_inventory_adjustments",
    .insert_sql = R"(INSERT OR IGNORE INTO inventory_adjustments
    (adjustment_id, barcode, product_name, reason, reason_details, quantity_before, quantity_change,
     quantity_after, cost_impact, cost_impact_cents, adjusted_by, approved_by, batch_id, created_at)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, CAST(ROUND(?9 * 100) AS INTEGER), ?10, ?11, ?12, ?13))",
    .imported_line = "Migrated {} inventory adjustments to dedicated table",
};

Result<bool> insert_adjustment(Statement& insert, const json::Value& r, std::int64_t) {
  return inserted_row(insert.execute({text(r, "id"), text(r, "barcode"), text(r, "product_name"), text(r, "reason"),
                                  text(r, "reason_details"), integer(r, "quantity_before"),
                                  integer(r, "quantity_change"), integer(r, "quantity_after"),
                                  real(r, "cost_impact"), text(r, "adjusted_by"), text(r, "approved_by"),
                                  text(r, "batch_id"), text(r, "created_at")}));
}

constexpr ListImport kStockTakes{
    .key = "pos_stock_takes",
    .insert_sql = R"(INSERT OR IGNORE INTO stock_takes
    (session_id, name, status, started_at, completed_at, started_by, total_products, counted_products,
     discrepancies, notes, items_json)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11))",
    .imported_line = "Migrated {} stock takes to dedicated table",
};

Result<bool> insert_stock_take(Statement& insert, const json::Value& r, std::int64_t) {
  return inserted_row(insert.execute({text(r, "id"), text(r, "name"), text(r, "status", "in_progress"),
                                  text(r, "started_at"), text(r, "completed_at"), text(r, "started_by"),
                                  integer(r, "total_products"), integer(r, "counted_products"),
                                  integer(r, "discrepancies"), text(r, "notes"), json_list_text(r, "items")}));
}

}  // namespace

Result<void> import_legacy_audit_log(Connection& connection) {
  return import_list(connection, kAuditLog, insert_audit_entry);
}

Result<void> import_legacy_expenses(Connection& connection) {
  return import_list(connection, kExpenses, insert_expense);
}

Result<void> import_legacy_customers(Connection& connection) {
  return import_list(connection, kCustomers, insert_customer);
}

Result<void> import_legacy_stock_records(Connection& connection) {
  TRY(import_list(connection, kInventoryAdjustments, insert_adjustment));
  return import_list(connection, kStockTakes, insert_stock_take);
}

}  // namespace pos::db::legacy
