#include "purchasing/supplier_ledger_store.hpp"

#include "db/statement.hpp"

namespace pos::purchasing {
namespace {

Result<SupplierLedgerEntry> read_supplier_ledger_row(const db::Row& row) {
  SupplierLedgerEntry e;
  e.id = TRY(row.get_int64(0));
  e.kind = TRY(row.get_text(1));
  e.amount_cents = TRY(row.get_int64(2));
  e.currency = TRY(row.get_text(3));
  e.reference = TRY(row.get_optional_text(4));
  e.created_at = TRY(row.get_optional_text(5));
  e.operator_name = TRY(row.get_optional_text(6));
  return e;
}

}  // namespace

Result<void> insert_ledger_movement(db::Connection& connection, const LedgerMovement& m) {
  TRY(db::conn_execute(connection,
                       "INSERT INTO supplier_ledger (supplier_id, kind, amount_cents, currency, reference, rma_id, "
                       "operator) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       {m.supplier_id, m.kind, m.amount_cents, m.currency, m.reference, m.rma_id, m.operator_name}));
  return {};
}

Result<std::vector<SupplierLedgerEntry>> list_supplier_ledger(db::Database& db, std::int64_t supplier_id) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT id, kind, amount_cents, currency, reference, created_at, operator "
                        "FROM supplier_ledger WHERE supplier_id = ?1 ORDER BY created_at DESC, id DESC",
                        {supplier_id}, read_supplier_ledger_row);
}

}  // namespace pos::purchasing
