#include "purchasing/supplier_store.hpp"

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "json/field_defaults.hpp"
#include "purchasing/supplier_row.hpp"

namespace pos::purchasing {

std::string stored_phones_json(const std::string& phones_json) {
  const auto first = phones_json.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return json::default_empty_json_list();
  return phones_json;
}

Result<std::int64_t> db_add_supplier(db::Database& db, const Supplier& s) {
  auto guard = TRY(db.conn());
  const auto phones = stored_phones_json(s.phones_json);
  TRY(db::conn_execute(*guard,
                       "INSERT INTO suppliers (name, phone, email, address, notes, category, phones_json) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       {s.name, s.phone, s.email, s.address, s.notes, s.category, phones}));
  return db::last_insert_rowid(*guard);
}

Result<void> db_update_supplier(db::Database& db, const Supplier& s) {
  if (!s.id) return db::sql_invalid_input_error_copy("Supplier id is required");
  auto guard = TRY(db.conn());
  const auto phones = stored_phones_json(s.phones_json);
  const auto changed = TRY(db::conn_execute(
      *guard,
      "UPDATE suppliers SET name=?1, phone=?2, email=?3, address=?4, notes=?5, category=?7, phones_json=?8, "
      "updated_at=CURRENT_TIMESTAMP WHERE id=?6",
      {s.name, s.phone, s.email, s.address, s.notes, *s.id, s.category, phones}));
  if (changed == 0) return std::unexpected(db::no_rows_error());
  return {};
}

Result<void> db_delete_supplier(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(db::conn_execute(*guard, "UPDATE products SET supplier_id=NULL WHERE supplier_id=?1", {id}));
  const auto changed = TRY(db::conn_execute(
      *guard, "UPDATE suppliers SET deleted_at=CURRENT_TIMESTAMP, updated_at=CURRENT_TIMESTAMP WHERE id=?1", {id}));
  // Leaving the scope rolls the detaching back.
  if (changed == 0) return std::unexpected(db::no_rows_error());
  return tx.commit();
}

Result<std::optional<Supplier>> db_get_supplier(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, kSelectSupplierInUse, {id}, read_supplier_row);
}

Result<std::vector<Supplier>> db_get_all_suppliers(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kSelectSuppliersInUse, {}, read_supplier_row);
}

Result<std::int64_t> create_supplier_basics(db::Database& db, const SupplierBasics& b) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard, "INSERT INTO suppliers (name, phone, email, notes) VALUES (?1, ?2, ?3, ?4)",
                       {b.name, b.phone, b.email, b.notes}));
  return db::last_insert_rowid(*guard);
}

Result<void> update_supplier_basics(db::Database& db, std::int64_t id, const SupplierBasics& b) {
  auto guard = TRY(db.conn());
  const auto changed =
      TRY(db::conn_execute(*guard, "UPDATE suppliers SET name = ?1, phone = ?2, email = ?3, notes = ?4 WHERE id = ?5",
                           {b.name, b.phone, b.email, b.notes, id}));
  if (changed == 0) return std::unexpected(db::no_rows_error());
  return {};
}

Result<std::vector<SupplierListRecord>> list_suppliers_short(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kSelectSupplierList, {}, read_supplier_list_row);
}

}  // namespace pos::purchasing
